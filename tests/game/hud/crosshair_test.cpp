// The crosshair in the shipped HUD over the armed player: its ticks open with every shot by the
// spread the gun gained and close again as the spread recovers; it shows only with a gun drawn.
#include <cmath>
#include <functional>
#include <limits>

#include "game/vehicles/vehicle.h"
#include "tests/game/hud/hud_fixture.h"

namespace game::test {
namespace {

using grit::input::MouseButton;

TEST_F(HudScene, CrosshairGapOpensPerShotAndClosesAsTheSpreadRecovers) {
    flatGround();
    spawnArmed();
    spawnHud();
    Weapon& w = select(Pistol);
    step(4);
    ASSERT_TRUE(crosshair->shown());
    EXPECT_FLOAT_EQ(crosshair->gap(), crosshair->RestGap);

    float last = crosshair->gap();
    for (int shot = 0; shot < 3; ++shot) {
        SCOPED_TRACE(shot);
        w.Shot();
        step();
        EXPECT_FLOAT_EQ(crosshair->gap(), crosshair->gapForSpread(w.ShotErrorProbability))
            << "a shot opens the ticks in the same frame";
        EXPECT_GT(crosshair->gap(), last + 5);
        last = crosshair->gap();
    }
    // The ticks sit that far from the screen centre, each on its own side.
    const float g = crosshair->gap();
    EXPECT_NEAR(tick("Top").screenRect().min.y, 540 + g, 0.01);
    EXPECT_NEAR(tick("Bottom").screenRect().max.y, 540 - g, 0.01);
    EXPECT_NEAR(tick("Left").screenRect().max.x, 960 - g, 0.01);
    EXPECT_NEAR(tick("Right").screenRect().min.x, 960 + g, 0.01);

    // Recovery: the gap closes frame by frame, never opening again, back to rest.
    for (int f = 0; f < 64 * 6; ++f) {
        step();
        ASSERT_LE(crosshair->gap(), last + 1e-4f) << "frame " << f;
        last = crosshair->gap();
    }
    EXPECT_NEAR(crosshair->gap(), crosshair->RestGap, 0.5);

    // A burst far past any real spread keeps the ticks inside MaxGap.
    w.ShotErrorProbability = 1e6f;
    step();
    EXPECT_LE(crosshair->gap(), crosshair->MaxGap);
    EXPECT_GT(crosshair->gap(), crosshair->MaxGap - 1);
}

TEST(CrosshairGap, FollowsTheSpreadAndStaysBetweenRestAndMax) {
    Crosshair c;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float spread, low, high;
    } cases[] = {
        {0, 12, 12},   {-3, 12, 12},
        {nan, 12, 12}, {0.1f, 14.9f, 15.0f},  // about GapPerSpread per unit while small
        {1, 36, 40},   {1e9f, 99.99f, 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.spread);
        const float g = c.gapForSpread(k.spread);
        EXPECT_GE(g, k.low);
        EXPECT_LE(g, k.high);
    }
    c.MaxGap = c.RestGap;  // a crosshair that does not open
    EXPECT_FLOAT_EQ(c.gapForSpread(5), c.RestGap);
}

TEST_F(HudScene, CrosshairShowsOnlyWhileAGunIsInTheHands) {
    flatGround();
    spawnArmed();
    spawnHud();
    auto mouse = [&](bool down) {
        input->queue(InputEvent::mouseButton(down ? EventType::MouseDown : EventType::MouseUp,
                                             MouseButton::Right, 0, 0));
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        bool shown;
    } cases[] = {
        {"bare hands at start", [] {}, false},
        {"pistol drawn", [&] { select(Pistol); }, true},
        {"aiming", [&] { mouse(true); }, true},
        {"aim released", [&] { mouse(false); }, true},
        {"driving",
         [&] {
             grit::SceneObject& car = engine.createObject("Car");
             player->VehicleInArea = &car.addComponent<Vehicle>();
             player->IsDriving = true;
         },
         false},
        {"out of the car, bare-handed",
         [&] {
             player->IsDriving = false;
             player->VehicleInArea = nullptr;
         },
         false},
        {"next weapon", [&] { player->_NextWeapon(); }, true},
        {"back to bare hands",
         [&] {
             while (player->WeaponID != -1)
                 player->_NextWeapon();
         },
         false},
        {"punching",
         [&] {
             input->queue(InputEvent::mouseButton(EventType::MouseDown, MouseButton::Left, 0, 0));
             step();
             input->queue(InputEvent::mouseButton(EventType::MouseUp, MouseButton::Left, 0, 0));
             ASSERT_TRUE(player->IsAttacking);
         },
         false},
        {"rifle drawn again", [&] { select(Rifle); }, true},
        {"dead", [&] { player->Health = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        step(10);  // long enough for the fade
        EXPECT_EQ(crosshair->shown(), c.shown);
        EXPECT_FLOAT_EQ(crosshair->opacity(), c.shown ? 1.0f : 0.0f);
        if (std::string(c.what) == "aiming") {
            EXPECT_TRUE(player->IsAiming);
        }
    }
}

}  // namespace
}  // namespace game::test
