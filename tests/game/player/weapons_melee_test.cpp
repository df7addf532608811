// Punch strikes (log lines, rays that hit and miss, effects, camera kicks) and the ammunition
// box rules, including several player colliders in one step and broken set-ups.
#include <string>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/player/ammunition_box.h"
#include "tests/game/player/weapons_fixture.h"

namespace game::test {
namespace {

// The strikes are called straight through member pointers instead of being raised by the punch
// clip, so the result does not hang on animation timing. The way from the mouse button to a strike
// is covered by the next test.
TEST_F(WeaponScene, PunchStrikesHitAndMiss) {
    struct Strike {
        void (ThirdPersonController::*event)();
        const char* line;
        float kick;
    };
    // The last number is a multiple of the camera's CameraShakeSensibility: a right punch that
    // lands must raise rotX by 3 times that setting.
    const Strike strikes[] = {
        {&ThirdPersonController::uppunch, "Attacked with a punch up", 4},
        {&ThirdPersonController::Rpunch, "Attacked with a right punch", 3},
        {&ThirdPersonController::Lpunch, "Attacked with a left punch", 2},
    };
    flatGround();
    spawnArmed();
    for (bool wall : {true, false}) {
        grit::SceneObject* w =
            wall ? &box("PunchWall", {0, 1.2f, 0.55f}, {3, 2, 0.2f}, kWalls) : nullptr;
        step();
        for (const Strike& s : strikes) {
            SCOPED_TRACE(std::string(s.line) + (wall ? " at the wall" : " into the air"));
            grit::LogCapture log;
            // No step runs between the three strikes, so earlier effects are still there. At the
            // wall the count goes 0 to 1, 1 to 2 and 2 to 3, hence the comparison with a fresh
            // count before each strike.
            const int effects = count("PunchHit");
            // Cleared before each strike so that the check below proves this strike set the flag,
            // not the one before it.
            player->IsAttacking = false;
            const float rotX = cam->rotX;
            (player->*s.event)();
            EXPECT_TRUE(log.contains(grit::LogLevel::Info, s.line));
            EXPECT_TRUE(player->IsAttacking);
            if (wall) {
                EXPECT_EQ(count("PunchHit"), effects + 1);
                EXPECT_FLOAT_EQ(cam->rotX - rotX, cam->CameraShakeSensibility * s.kick);
            } else {
                // The absolute zero holds because the wall pass ended by waiting for its own
                // effects to go.
                EXPECT_EQ(count("PunchHit"), 0);
                EXPECT_EQ(cam->rotX, rotX) << "a miss does not kick the camera";
            }
        }
        // The pointer is null in the pass without a wall. The wait that follows outlasts the
        // effects, so the next pass starts from none.
        if (w) engine.destroy(*w);
        seconds(1.1);
        EXPECT_EQ(count("PunchHit"), 0) << "effects last 1 s";
    }
}

TEST_F(WeaponScene, ShotButtonPunchesWhenUnarmed) {
    flatGround();
    box("PunchWall", {0, 1.2f, 0.6f}, {3, 2, 0.2f}, kWalls);
    spawnArmed();
    grit::LogCapture log;
    input->queue(
        InputEvent::mouseButton(EventType::MouseDown, grit::input::MouseButton::Left, 0, 0));
    step();
    // The release is queued but not yet stepped, so the next check sees the state while the button
    // is still held; the wait after it processes the release and plays the clip.
    input->queue(InputEvent::mouseButton(EventType::MouseUp, grit::input::MouseButton::Left, 0, 0));
    EXPECT_TRUE(player->IsAttacking);
    seconds(1.5);
    EXPECT_GE(log.count("Attacked with"), 1) << "the punch clip raised its strike";
    // Disabled punches: the shot button does nothing unarmed.
    player->EnabledPunchAttacks = false;
    // Reset by hand so that only the new press could set it again.
    player->IsAttacking = false;
    input->queue(
        InputEvent::mouseButton(EventType::MouseDown, grit::input::MouseButton::Left, 0, 0));
    step();
    EXPECT_FALSE(player->IsAttacking);
}

// Adds ammunition boxes built in code and a way to pass the player through them. A box can vanish
// once it is used up, so a test that looks at it afterwards holds it by Ref.
class AmmoScene : public WeaponScene {
  protected:
    AmmoBox& ammoBox(int id, int amount, Vec3 at) {
        grit::SceneObject& o = engine.createObject("AmmoBox");
        o.setPosition(at);
        o.setLayer(16);
        grit::BoxCollider& c = o.addComponent<grit::BoxCollider>();
        c.setTrigger(true);
        AmmoBox& b = o.addComponent<AmmoBox>();
        b.WeaponSwitchID = id;
        b.AmmoCount = amount;
        return b;
    }
    /// Walks the player into the box's volume and out again.
    void visit(Vec3 at) {
        // The body is placed, not walked, and then put back at the origin. Leaving matters: a
        // second visit to the same spot then counts as a new entry.
        body().object().setPosition(at);
        step(4);
        body().object().setPosition({0, 0, 0});
        step(4);
    }
};

TEST_F(AmmoScene, BoxRules) {
    flatGround();
    spawnArmed();
    const Vec3 spot{4, 0.6f, 0};
    struct Case {
        int boxId;
        int weapon;  // -1: unarmed
        int gain;
        bool used;
    };
    // A matching box gives its 32 rounds and is used up, and a box for another gun stays
    // untouched. Id -1 fits whichever gun is held and remains, but gives nothing to empty hands.
    const Case cases[] = {
        {Rifle, Rifle, 32, true},
        {Rifle, Pistol, 0, false},
        {-1, Pistol, 32, false},
        {-1, -1, 0, false},
    };
    for (const Case& c : cases) {
        // The two ids fold into one distinct number per case: 11, 10, -10 and -11 in table order.
        SCOPED_TRACE(c.boxId * 10 + c.weapon);
        grit::Ref<AmmoBox> box = &ammoBox(c.boxId, 32, spot);
        // Stepping back to -1 empties the hands, so every case starts unarmed whatever the
        // previous one selected.
        while (player->WeaponID != -1)
            player->_PreviousWeapon();
        if (c.weapon >= 0) select(c.weapon);
        // The guns keep their rounds from case to case, so the gain is measured as a difference.
        const int before = c.weapon >= 0 ? gun(c.weapon).TotalBullets : 0;
        visit(spot);
        if (c.weapon >= 0) {
            EXPECT_EQ(gun(c.weapon).TotalBullets - before, c.gain);
        }
        EXPECT_EQ(!box, c.used);
        // The box survived the first visit, so a second one must bring the total to 64 above the
        // starting count.
        if (box && c.boxId == -1 && c.weapon >= 0) {
            visit(spot);
            EXPECT_EQ(gun(c.weapon).TotalBullets - before, 2 * c.gain)
                << "any-weapon box gives again";
        }
        // A box left standing would share the spot with the next case's box and add to its gain.
        if (box) engine.destroy(box->object());
        step();
    }
}

// Both colliders can enter the box in the same step, and the gain must still be 10, not 20.
TEST_F(AmmoScene, SeveralPlayerCollidersInOneStepTakeTheBoxOnce) {
    flatGround();
    spawnArmed();
    Weapon& w = select(Pistol);
    // A second collider on the player's body, also tagged Player.
    grit::SceneObject& extra = engine.createObject("Hitbox", &body().object());
    extra.setTag("Player");
    extra.setLayer(8);
    extra.setLocalPosition({0, 1.5f, 0});
    extra.addComponent<grit::SphereCollider>().setRadius(0.25f);
    step();
    const int before = w.TotalBullets;
    ammoBox(Pistol, 10, {4, 1, 0});
    visit({4, 0.4f, 0});
    EXPECT_EQ(w.TotalBullets - before, 10);
}

TEST_F(AmmoScene, BrokenSetUpsAreSkippedWithOneWarning) {
    flatGround();
    spawnArmed();
    Weapon& w = select(Pistol);
    grit::LogCapture log;
    // A collider tagged Player with no controller above it.
    grit::SceneObject& stray = engine.createObject("StrayPlayerTag");
    stray.setTag("Player");
    stray.setPosition({-8, 5, 0});
    stray.addComponent<grit::SphereCollider>().setRadius(0.3f);
    // Without gravity the stray stays at the height of its box instead of falling out of it.
    stray.addComponent<grit::Body>().setUseGravity(false);
    AmmoBox& box = ammoBox(-1, 5, {-8, 5, 0});
    step(4);
    // Out and in again makes a second entry, so a count of one proves the warning is not repeated.
    stray.setPosition({-8, 9, 0});
    step(4);
    stray.setPosition({-8, 5, 0});
    step(4);
    EXPECT_EQ(log.count("has no player controller"), 1);
    EXPECT_FALSE(box.taken());
    // A weapon whose switch id is negative takes nothing, and says so once.
    w.WeaponSwitchID = -1;
    const int before = w.TotalBullets;
    ammoBox(-1, 5, {4, 1, 0});
    visit({4, 0.4f, 0});
    // The repeated visit is there to show that this warning, too, comes once.
    visit({4, 0.4f, 0});
    EXPECT_EQ(w.TotalBullets, before);
    EXPECT_EQ(log.count("is not a weapon index"), 1);
}

}  // namespace
}  // namespace game::test
