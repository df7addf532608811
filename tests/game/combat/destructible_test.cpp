// Breakable props and the one-shot push of their pieces, in small physics scenes: projectiles
// through a trigger or into the board break a prop once and count once, bodies break it only
// above 5 m/s, a prop without a usable broken version warns on every shot and stays, slow
// motion on breaking, the broken version's lifetime, and the pushes. Then level 0 of the shipped
// gameplay scene, shot through: eight targets bring on the bag carrier, on the navmesh, whose
// death wins the level.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/text.h"
#include "game/combat/add_force_and_angular_velocity.h"
#include "game/combat/bullet.h"
#include "game/combat/destructible_object.h"
#include "game/flow/check_levels.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/objective_handler.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"
#include "game/registry.h"
#include "tests/game/scenes/scene_fixture.h"
#include "tests/support/manual_clock.h"
#include "tests/support/vec_expect.h"

namespace game::test {
namespace {

using grit::Quat;
using grit::Vec3;

// A bare named object is enough here: the tests look for it by name and check its count, position,
// rotation and lifetime.
constexpr const char* kBroken = R"({"format": "gritline-template", "version": 1,
    "object": {"name": "CrateBroken"}})";

// Positions after physics steps: a millimetre.
void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    grit::test::expectNear(a, b, tol);
}

// Fixture for breakable props. Projectiles and cars really fly here, so the step counts in the
// tests follow from distance and speed; one step is about 1/64 s. Level 0 is selected because
// breaking a prop has to raise its target counter.
class DestructibleScene : public ::testing::Test {
  protected:
    void SetUp() override {
        const grit::EngineSystems systems =
            grit::setUpEngine(engine, {.parts = grit::kContentPart | grit::kPhysicsPart});
        registerGameTypes(engine.types());
        content = systems.content;
        // Props refer to their broken version by this path, so the text has to be in the library
        // before the first one breaks.
        content->addText("templates/test/broken.json", kBroken);
        world = systems.physics;
        // Level 0 counts its targets.
        engine.createObject("GameManager").addComponent<GameManager>();
        GameManager::ensure(engine).Level_Selected = 0;
        levels = &engine.createObject("Levels").addComponent<Check_Levels>();
    }

    /// A crate-sized prop at the origin (1 m box on the ground) held by a kinematic body, as
    /// level props are, so the navmesh leaves it out.
    DestructibleObject& prop(const char* name, bool trigger, std::string broken) {
        grit::SceneObject& o = engine.createObject(name);
        // Turned by 30 degrees so that a broken version which did not take over the prop's
        // rotation would be noticed.
        o.setPositionAndRotation({0, 0, 0}, Quat::euler(0, 30, 0));
        auto& box = o.addComponent<grit::BoxCollider>();
        box.setCenter({0, 0.5f, 0});
        box.setTrigger(trigger);
        auto& b = o.addComponent<grit::Body>();
        b.setKinematic(true);
        b.setUseGravity(false);
        auto& d = o.addComponent<DestructibleObject>();
        d.FracturedObject = std::move(broken);
        // Added to the prop's position when the broken version is placed; the first test expects
        // it at y = 0.25.
        d.PositionOffset = {0, 0.25f, 0};
        d.TimeToDestroy = 6;
        return d;
    }

    /// A projectile as a weapon makes it (tagged "Bullet", cast-moved, spent on its first
    /// solid contact), flying along +z at 60 m/s.
    grit::SceneObject& projectile(Vec3 at) {
        grit::SceneObject& o = engine.createObject("Projectile");
        o.setPosition(at);
        o.setTag("Bullet");
        o.setLayer(11);
        o.addComponent<grit::SphereCollider>().setRadius(0.03f);
        auto& b = o.addComponent<grit::Body>();
        b.setMass(0.02f);
        b.setUseGravity(false);
        auto& bullet = o.addComponent<Bullet>();
        bullet.MovementType = Bullet::BulletMovementType::Physics;
        bullet.BulletVelocity = 60;
        // A projectile that hits nothing solid still goes after one second, so shots don't pile up
        // in the scene. The warning test relies on this when it waits 70 steps.
        engine.destroy(o, 1);
        return o;
    }

    /// A heavy untagged body (a car) moving along +z at `speed`, its front 0.5 m from the prop.
    grit::SceneObject& rammer(float speed) {
        grit::SceneObject& o = engine.createObject("Car");
        o.setPosition({0, 0.5f, -1.2f});
        o.setLayer(10);
        o.addComponent<grit::BoxCollider>();
        auto& b = o.addComponent<grit::Body>();
        b.setMass(1000);
        // Without gravity the car stays level and meets the prop at the speed the test asked for.
        b.setUseGravity(false);
        b.setVelocity({0, 0, speed});
        return o;
    }

    // Objects marked for destruction stay in the engine's list until they are swept, so they are
    // left out of the count. Otherwise leftovers of an earlier row could be counted.
    int count(const char* name) const {
        int n = 0;
        for (const auto& o : engine.objects())
            n += o->name() == name && !o->destroyPending();
        return n;
    }
    // Returns the first live object of that name, or null. Where several may exist, use count()
    // first.
    grit::SceneObject* find(const char* name) const {
        for (const auto& o : engine.objects())
            if (o->name() == name && !o->destroyPending()) return o.get();
        return nullptr;
    }
    void step(int frames = 1) { grit::test::stepFrames(engine, frames); }

    grit::Engine engine;
    grit::ContentLibrary* content = nullptr;
    grit::PhysicsWorld* world = nullptr;
    Check_Levels* levels = nullptr;
    grit::LogCapture log;
};

TEST_F(DestructibleScene, TwoProjectilesInOneStepBreakItOnceAndCountOnce) {
    for (bool trigger : {false, true}) {
        SCOPED_TRACE(trigger ? "through its trigger" : "into its solid box");
        // The fixture, and with it the counter, is shared by both rounds of the loop.
        levels->targetCounter = 0;
        DestructibleObject& d = prop("Crate", trigger, "templates/test/broken.json");
        // `d` refers into the prop, which disappears shortly after breaking, so its later absence
        // is checked through this Ref.
        grit::Ref<grit::SceneObject> crate = &d.object();
        // Both fly side by side, 0.2 m either side of the middle, and so reach the 1 m box
        // together. The second contact finds the prop already broken and must neither create
        // pieces nor count again.
        projectile({-0.2f, 0.5f, -3});
        projectile({0.2f, 0.5f, -3});
        step(4);  // both arrive in the same step, 3 m at 0.94 m a step
        EXPECT_TRUE(d.isFractured());
        EXPECT_EQ(count("CrateBroken"), 1);
        EXPECT_EQ(levels->targetCounter, 1);
        grit::SceneObject* broken = find("CrateBroken");
        ASSERT_NE(broken, nullptr);
        expectNear(broken->position(), {0, 0.25f, 0});
        EXPECT_NEAR(broken->rotation().eulerAngles().y, 30, 1e-2f);
        // 0.01 s is less than one step, so two steps are enough for the removal to fall due and be
        // carried out.
        step(2);  // the prop goes 0.01 s later
        EXPECT_FALSE(crate);
        // destroy() just marks the objects, which is why it can be called while walking the list;
        // the step after the loop takes them out.
        for (const auto& o : engine.objects())
            if (o->name() == "CrateBroken") engine.destroy(*o);
        step();
    }
}

TEST_F(DestructibleScene, ABodyBreaksItOnlyWhenFasterThanFive) {
    // The limit is strict: a body at exactly 5 m/s leaves the prop whole and one at 5.5 breaks it.
    const struct {
        float speed;
        bool breaks;
    } cases[] = {{3, false}, {5, false}, {5.5f, true}, {20, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        levels->targetCounter = 0;
        DestructibleObject& d = prop("Crate", false, "templates/test/broken.json");
        grit::Ref<grit::SceneObject> crate = &d.object();
        rammer(c.speed);
        // 30 steps are about 0.47 s, in which even the slowest car covers 1.4 m. It does reach the
        // prop, so an unbroken prop means the speed was too low and not that contact was missed.
        step(30);
        EXPECT_EQ(d.isFractured() || !crate, c.breaks);
        EXPECT_EQ(count("CrateBroken"), c.breaks ? 1 : 0);
        EXPECT_EQ(levels->targetCounter, c.breaks ? 1 : 0);
        // Rows that don't break the prop leave it standing, and the cars remain as well, so all
        // three names are cleared before the next row.
        for (const auto& o : engine.objects())
            if (o->name() == "CrateBroken" || o->name() == "Crate" || o->name() == "Car")
                engine.destroy(*o);
        step();
    }
}

TEST_F(DestructibleScene, WithoutAUsableBrokenVersionEveryShotWarnsAndThePropStays) {
    grit::SceneObject& rigObject = engine.createObject("CameraRig");
    CamPivotController& rig = rigObject.addComponent<CamPivotController>();
    // The second path was not added to the content library, so the prop has a broken version named
    // but can't create it. The two cases give different warnings with the same outcome.
    const struct {
        const char* broken;
        const char* warning;
    } cases[] = {
        {"", "There is no 'Fractured Object' linked in Barrel"},
        {"templates/test/no_such_broken.json",
         "Could not create the broken version \"templates/test/no_such_broken.json\" of Barrel; "
         "it stays whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.broken);
        log.clear();
        DestructibleObject& d = prop("Barrel", false, c.broken);
        // Slow motion is asked for, and it has to start even though the break that follows fails.
        d.DoSlowmotionWhenDestroy = true;
        grit::Ref<grit::SceneObject> barrel = &d.object();
        for (int shot = 1; shot <= 3; ++shot) {
            projectile({0, 0.5f, -2});
            step(4);
            // Tagged "Bullet" and faster than 5: each projectile tries twice.
            EXPECT_EQ(log.count(c.warning), 2 * shot);
            EXPECT_LT(engine.time().timeScale, 0.2f) << "slowed on every shot";
            // Restored before waiting, for two reasons: a scale left over from this shot would
            // satisfy the next shot's check, and 70 slowed steps would cover far less than the
            // projectile's lifetime.
            rig.DisableSlowmotion();
            // 70 steps are about 1.09 s, more than the one second after which the projectile is
            // removed. The next shot thus starts with none in flight.
            step(70);  // the projectile has gone on and gone
        }
        EXPECT_TRUE(barrel && !barrel->destroyPending());
        EXPECT_FALSE(d.isFractured());
        EXPECT_EQ(levels->targetCounter, 0);
        engine.destroy(*barrel);
        step();
    }
}

TEST_F(DestructibleScene, BreakingSlowsTimeWhenAskedOrWhenThePlayerIsInAJump) {
    CamPivotController& rig = engine.createObject("CameraRig").addComponent<CamPivotController>();
    ThirdPersonController& player =
        engine.createObject("Player").addComponent<ThirdPersonController>();
    // One flag always slows time and the other does so only while the player is jumping. The first
    // row shows that a jump without either flag changes nothing, the third that the flag without a
    // jump doesn't either.
    const struct {
        bool always, whenJumping, jumping, slowed;
    } cases[] = {
        {false, false, true, false},
        {true, false, false, true},
        {false, true, false, false},
        {false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.always << c.whenJumping << c.jumping);
        DestructibleObject& d = prop("Crate", false, "templates/test/broken.json");
        d.DoSlowmotionWhenDestroy = c.always;
        d.DoSlowmotionWhenPlayerIsJumping = c.whenJumping;
        // Written directly into the controller just before the shot, as the state matters at the
        // moment of breaking.
        player.IsJumping = c.jumping;
        projectile({0, 0.5f, -2});
        step(3);
        ASSERT_TRUE(d.isFractured());
        EXPECT_EQ(engine.time().timeScale < 0.2f, c.slowed);
        // The time scale belongs to the engine and outlives the prop, so it is reset here, or a
        // row expecting normal speed would fail because of the row before.
        rig.DisableSlowmotion();
        for (const auto& o : engine.objects())
            if (o->name() == "CrateBroken") engine.destroy(*o);
        step();
    }
}

TEST_F(DestructibleScene, TheBrokenVersionLivesTimeToDestroySeconds) {
    DestructibleObject& d = prop("Crate", false, "templates/test/broken.json");
    grit::Ref<grit::SceneObject> crate = &d.object();
    projectile({0, 0.5f, -2});
    step(3);
    ASSERT_EQ(count("CrateBroken"), 1);
    const double brokeAt = engine.time().time;
    // Held by Ref so that both its survival and its removal can be checked.
    grit::Ref<grit::SceneObject> broken = find("CrateBroken");
    // The prop's TimeToDestroy is 6: the pieces are still there 5.9 s later and gone after 6.1 s.
    // The prop itself goes much sooner.
    grit::test::stepSeconds(engine, 5.9);
    EXPECT_TRUE(broken);
    EXPECT_FALSE(crate);
    grit::test::stepSeconds(engine, 0.2);
    EXPECT_FALSE(broken) << "gone " << engine.time().time - brokeAt << " s after the break";
    EXPECT_EQ(levels->targetCounter, 1);
}

// Adds single pieces with a body and the push component to the prop fixture. Gravity and angular
// drag are off, so what the body shows after a step is the push alone.
class PushScene : public DestructibleScene {
  protected:
    AddForceAndAngularVelocity& piece(float mass, Quat rotation) {
        grit::SceneObject& o = engine.createObject("Piece");
        // Pieces sit 3 m apart in a row, so their boxes don't touch and alter each other's
        // velocity. The counter keeps rising between rows, so a place is not reused.
        o.setPositionAndRotation({3.0f * static_cast<float>(pieces++), 5, 0}, rotation);
        o.addComponent<grit::BoxCollider>();
        auto& b = o.addComponent<grit::Body>();
        b.setMass(mass);
        b.setUseGravity(false);
        // Drag would lower the spin within the first step, and it could then no longer be compared
        // with the value that was set.
        b.setAngularDrag(0);
        return o.addComponent<AddForceAndAngularVelocity>();
    }
    int pieces = 0;
};

TEST_F(PushScene, TheGivenPushIsAnImpulseInTheBodysOwnAxes) {
    // Velocity is the force divided by mass, turned by the body's yaw. In the last row {0, 3, 1} /
    // 0.5 gives {0, 6, 2}; at -90 degrees the local z axis points along world -x, which makes {-2,
    // 6, 0}.
    const struct {
        float yaw;
        Vec3 force;
        float mass;
        Vec3 velocity;
    } cases[] = {
        {0, {0, 0, 2}, 2, {0, 0, 1}},
        {90, {0, 0, 2}, 2, {1, 0, 0}},
        {-90, {0, 3, 1}, 0.5f, {-2, 6, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yaw);
        AddForceAndAngularVelocity& push = piece(c.mass, Quat::euler(0, c.yaw, 0));
        // The fields have to be filled in before the first step, because that is when the push is
        // given.
        push.Force = c.force;
        push.AngularVelocity = {0, 0, 0};
        step();
        grit::Body& body = *push.object().getComponent<grit::Body>();
        expectNear(body.velocity(), c.velocity);
        engine.destroy(push.object());
        step();
    }
}

TEST_F(PushScene, RandomPushesAreDrawnXYZWithinTheirRangesAndRepeatWithTheSeed) {
    const struct { bool force, spin; } cases[] = {{true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.force << c.spin);
        std::vector<Vec3> firstRun;
        for (int run = 0; run < 2; ++run) {
            // Reseeding at the start of both runs makes them draw the same sequence; the
            // comparison at the end of the second run allows no tolerance.
            engine.random().reseed(42);
            std::vector<AddForceAndAngularVelocity*> pushes;
            for (int i = 0; i < 20; ++i) {
                AddForceAndAngularVelocity& p = piece(1, Quat{});
                // Fixed values that have to survive when their random flag is off. With the flag
                // on, the component overwrites the field with what it drew, so the test can read
                // the draw back from it.
                p.Force = {0.5f, 0, 0};
                p.AngularVelocity = {0, 1, 0};
                p.GenerateRandomForce = c.force;
                p.RandomForceRange = 2;
                p.GenerateRandomAngularVelocity = c.spin;
                p.RandomAngularVelocityRange = 3;
                pushes.push_back(&p);
            }
            step();
            // A set drops duplicates, so its final size tells how many different numbers were
            // drawn.
            std::set<float> drawn;
            std::vector<Vec3> values;
            for (AddForceAndAngularVelocity* p : pushes) {
                const Vec3 f = p->Force, w = p->AngularVelocity;
                if (c.force) {
                    for (float v : {f.x, f.y, f.z}) {
                        EXPECT_TRUE(v >= -2 && v <= 2) << v;
                        drawn.insert(v);
                    }
                } else {
                    expectNear(f, {0.5f, 0, 0}, 0);
                }
                if (c.spin) {
                    for (float v : {w.x, w.y, w.z}) {
                        EXPECT_TRUE(v >= -3 && v <= 3) << v;
                        drawn.insert(v);
                    }
                } else {
                    expectNear(w, {0, 1, 0}, 0);
                }
                grit::Body& body = *p->object().getComponent<grit::Body>();
                // With mass 1 and no rotation, the velocity has the same numbers as the force.
                expectNear(body.velocity(), f);
                expectNear(body.angularVelocity(), w);
                values.push_back(f);
                values.push_back(w);
            }
            // Each axis of each piece is its own draw.
            EXPECT_EQ(drawn.size(), size_t(60) * (c.force + c.spin));
            // The first run stores its values and the second compares with them in the same order,
            // force before spin for each piece.
            if (run == 0)
                firstRun = values;
            else
                for (size_t i = 0; i < values.size(); ++i)
                    expectNear(values[i], firstRun[i], 0);
            for (AddForceAndAngularVelocity* p : pushes)
                engine.destroy(p->object());
            step();
        }
    }
}

TEST_F(PushScene, WithoutABodyItWarnsAndDoesNothing) {
    grit::SceneObject& o = engine.createObject("Loose");
    o.addComponent<AddForceAndAngularVelocity>().Force = {1, 0, 0};
    // Two steps, but one warning: the push is tried once and not again on later steps.
    step(2);
    EXPECT_EQ(log.count("AddForceAndAngularVelocity on Loose has no rigid body to push"), 1);
}

// Level 0 of the shipped gameplay scene, shot through with the rifle's projectile.
class LevelZero : public SceneTest {
  protected:
    // The order matters: the menu scene comes first, since GameManager::Instance is used unchecked
    // right after it, and the level has to be chosen before the gameplay scene loads.
    void SetUp() override {
        SceneTest::SetUp();
        load("MainMenu");
        frames(1);
        GameManager::Instance->Level_Selected = 0;
        load("GamePlay");
        frames(2);
    }
    /// A rifle projectile from `from`, flying straight at `point`.
    void shootAt(Vec3 point, Vec3 from) {
        auto* lib = engine.service<grit::ContentLibrary>();
        const Vec3 dir = (point - from).normalized();
        ASSERT_NE(lib->instantiate("templates/combat/bullet_rifle.json", from,
                                   Quat::lookRotation(dir, {0, 1, 0})),
                  nullptr);
    }
};

TEST_F(LevelZero, EightTargetsBringOnTheBagCarrierWhoseDeathWinsTheLevel) {
    Check_Levels& checks = *Check_Levels::Instance.get();
    grit::SceneObject& half = need("Levels/Level_00/SecondHalf");
    // The boards are held by kinematic bodies, so the ground under them stays walkable.
    grit::NavMesh* mesh = engine.system<grit::NavWorld>()->mesh();
    ASSERT_NE(mesh, nullptr);
    for (int i = 0; i < 8; ++i) {
        const Vec3 foot = need("Levels/Level_00/FirstTarget/Target" + std::to_string(i)).position();
        // The nearest walkable point may lie up to 0.5 m away, so the check below also limits the
        // sideways distance to 0.1 m. A hole cut around a target would push the sample out further
        // than that.
        const grit::NavSample under = mesh->samplePosition(foot, 0.5f);
        ASSERT_TRUE(under.found) << "under target " << i;
        EXPECT_LT(std::hypot(under.position.x - foot.x, under.position.z - foot.z), 0.1f)
            << "under target " << i;
    }
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const std::string path = "Levels/Level_00/FirstTarget/Target" + std::to_string(i);
        grit::SceneObject& target = need(path);
        ASSERT_TRUE(target.activeInHierarchy());
        ASSERT_TRUE(target.getComponent<DestructibleObject>());
        // Copied by value before the shot, because the target and its board are gone afterwards.
        const Vec3 board = target.findChild("Board")->position();
        shootAt(board, board - Vec3{0, 0, 3});
        seconds(1);  // the pieces fly and land clear of the next target
        // at() is used here instead of need() because the object is expected to be missing.
        EXPECT_FALSE(at(path)) << "the target was replaced by its pieces";
        EXPECT_EQ(checks.targetCounter, i + 1);
        // The second half must stay switched off through the first seven targets and come on with
        // the eighth, when i is 7.
        EXPECT_EQ(half.activeSelf(), i == 7);
    }
    EXPECT_EQ(ObjectiveHandler::Instance->Text->getComponent<grit::Text>()->text,
              "Now kill the enemy who have the bag in hand");

    // Looked up after the loop, as its parent has just been switched on by the last target.
    grit::SceneObject& carrier = need("Levels/Level_00/SecondHalf/BagCarrier");
    ASSERT_TRUE(carrier.activeInHierarchy());
    EXPECT_TRUE(carrier.getComponent<grit::NavAgent>()->isOnNavMesh());
    seconds(8);
    EXPECT_GT((carrier.position() - Vec3{-6, 0, -145}).length(), 1.0f) << "it patrols";

    // 100 health at 20 a projectile: the sixth one kills.
    for (int shot = 0; shot < 6 && !log.contains("Show win panel"); ++shot) {
        // Worked out again for each shot, because the carrier keeps walking between them. The loop
        // also ends as soon as the win is logged, so no shot is fired at a carrier already dead.
        const Vec3 chest = carrier.position() + Vec3{0, 1.2f, 0};
        shootAt(chest, chest - Vec3{0, 0, 1.5f});  // clear of the range's own boards
        // 12 frames are about 0.19 s, enough for the projectile to cover 1.5 m and the hit to take
        // effect before the log is read again.
        frames(12);
    }
    EXPECT_TRUE(log.contains("Show win panel"));
    // One kill is counted, although several projectiles hit the same enemy.
    EXPECT_EQ(GamePlayHandler::Instance->countDestroies, 1);
}

}  // namespace
}  // namespace game::test
