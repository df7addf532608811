// Story levels 8 (the car chase) and 10 (the fleeing bookkeeper) as shipped: the start points,
// the chase car set going from its prompt and driving its route round the town's streets, the
// indicator over it, and the runner fleeing to its spot until four rounds bring it down.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/input/input_map.h"
#include "engine/input/input_system.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/kv_store.h"
#include "engine/services/vehicle_ai_driver.h"
#include "engine/services/waypoint_indicator.h"
#include "engine/ui/text.h"
#include "game/ai/ai_distance.h"
#include "game/ai/ai_movement.h"
#include "game/combat/ai_health.h"
#include "game/common/widgets.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_manager.h"
#include "game/player/third_person_controller.h"
#include "game/vehicles/vehicle.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::SceneObject;
using grit::Vec3;

// Starts a story level directly in "GamePlay" and keeps the panels and the player at hand. Both
// pointers belong to the loaded scene and are valid until another one is loaded.
class ChaseAndFlee : public SceneTest {
  protected:
    void play(int level) {
        auto& input = grit::input::installInput(engine);
        input.state().setMap(
            grit::input::loadInputMap(std::string(GRITLINE_SOURCE_DIR) + "/content/input.json"));
        // The manager is created here if need be, since these tests do not pass through the menu,
        // and the level must be chosen before the scene loads.
        GameManager::ensure(engine).Level_Selected = level;
        load("GamePlay");
        frames(8);
        ui = UIManager::Instance.get();
        player = engine.findFirst<ThirdPersonController>();
        ASSERT_TRUE(ui && player);
    }
    // Leaves height out, so slopes and differing pivot heights do not count as distance.
    static float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
    /// Metres from the nearest street's middle line (streets run every 40 m, 10 m wide).
    static float offStreet(Vec3 p) {
        // Distance to the nearest multiple of 40. For x 43 and z 60 the two values are 3 and 20,
        // and the smaller one counts, because being near a street in either direction is enough.
        auto off = [](float v) { return std::abs(v - 40 * std::round(v / 40)); };
        return std::min(off(p.x), off(p.z));
    }

    UIManager* ui = nullptr;
    ThirdPersonController* player = nullptr;
};

// Follows the chase in order: parked, started from the prompt, pursued in range, then lost. Each
// stage builds on the state the one before it left.
TEST_F(ChaseAndFlee, LevelEightsPromptSetsTheChaseCarGoingRoundTheStreetsWithTheIndicatorOverIt) {
    play(8);
    const std::string base = "Levels/Level_08/Chase/";
    SceneObject& car = need(base + "ChaseCar");
    SceneObject& mine = need(base + "PlayerCar");
    EXPECT_LT(flatDistance(player->object().position(), mine.position()), 10)
        << "the player starts by a car of their own";
    EXPECT_NE(ObjectiveHandler::Instance->Instructions[0].find("START CHASE"), std::string::npos);
    auto* driver = car.getComponent<grit::VehicleAiDriver>();
    auto* indicator = car.getComponent<grit::WaypointIndicator>();
    auto* target = car.getComponent<AI_Distance>();
    ASSERT_TRUE(driver && indicator && target);
    // The pause gives a car that should be parked time to move, so the checks on its driver and
    // speed mean something.
    seconds(2);
    EXPECT_FALSE(driver->enabled()) << "parked until the start";
    EXPECT_LT(car.getComponent<grit::Body>()->velocity().length(), 0.1f);

    // Up to the car: the prompt comes up and frees the mouse for its button.
    player->object().setPosition(mine.position() + mine.forward() * -1 + Vec3{0, 0, 2});
    frames(3);
    ASSERT_TRUE(need(base + "ChaseCanvas/Screen/Prompt").activeSelf());
    // The prompt must count as an open panel, since that is what frees the mouse for the tap on
    // its button.
    EXPECT_TRUE(ui->panelUp());
    tap(base + "ChaseCanvas/Screen/Prompt/StartButton");
    EXPECT_FALSE(need(base + "ChaseCanvas/Screen/Prompt").activeSelf());
    EXPECT_TRUE(GamePlayHandler::Instance->AIStart);
    EXPECT_TRUE(driver->enabled() && indicator->enabled());
    EXPECT_TRUE(need(base + "ChaseCanvas/Screen/Marker").activeSelf());

    // A pursuer 15 m behind for 35 s: the car keeps to the streets and the player in range.
    const Vec3 startedAt = car.position();
    float worstOff = 0;
    int passed = 0, last = driver->target();
    // 64 frames make a second, so this is 2240 frames. The worst distance is tracked on each of
    // them, because a check at the end would miss a corner cut on the way.
    for (int frame = 0; frame < 64 * 35; ++frame) {
        // The player is put back behind the car on every frame, so staying in range depends on the
        // car's route alone and not on any driving by the player.
        player->object().setPosition(car.position() - car.forward() * 15 + Vec3{0, 0.1f, 0});
        frames(1);
        worstOff = std::max(worstOff, offStreet(car.position()));
        // A change of the driver's target means a waypoint was reached. The frames are short, so
        // comparing with the previous one is enough to count them.
        if (driver->target() != last) ++passed;
        last = driver->target();
    }
    EXPECT_GE(passed, 4) << "round several corners";
    // A street reaches 5 m to either side of its middle line, so 6 allows the car one metre beyond
    // the edge.
    EXPECT_LT(worstOff, 6) << "on the street, cutting the corners by less than a metre";
    EXPECT_GT(flatDistance(car.position(), startedAt), 30);
    // A small tilt the other way reads as nearly a full turn: 358 degrees is a roll of 2, which is
    // why the smaller of the two values is compared.
    const float roll = car.rotation().eulerAngles().z;
    EXPECT_LT(std::min(roll, 360 - roll), 15) << "on its wheels";
    EXPECT_FALSE(target->failed());
    EXPECT_EQ(widgets::text(target->TimerUI), "00:55");
    // The marker must agree with the 15 m at which the loop holds the player.
    EXPECT_EQ(need(base + "ChaseCanvas/Screen/Marker/Distance").getComponent<grit::Text>()->text,
              "15 m");

    // Turning off into another street loses the courier.
    player->object().setPosition(car.position() + Vec3{0, 0, 90});
    // One jump of 90 m is enough to fail the chase; the frames let the target notice it and bring
    // up the fail panel.
    frames(2);
    EXPECT_TRUE(target->failed());
    EXPECT_TRUE(widgets::isActive(ui->failPanel));
    // Either sign of a distant car will do: the marker pushed to the screen's edge, or a reading
    // above 80 m.
    EXPECT_TRUE(indicator->atEdge() || indicator->distance() > 80);
}

// Runs from the calm walk through the flight to the kill. The runner is shot after he has reached
// his spot, so the win does not depend on hitting a moving target.
TEST_F(ChaseAndFlee, LevelTensBookkeeperWalksToHisSpotRunsOnApproachAndFourRoundsWin) {
    play(10);
    const std::string base = "Levels/Level_10/Flee/";
    SceneObject& runner = need(base + "Runner");
    SceneObject& spot = need(base + "EscapeSpot");
    AI_Movement& mover = *runner.getComponent<AI_Movement>();
    EXPECT_NE(ObjectiveHandler::Instance->Instructions[0].find("15 m"), std::string::npos);
    EXPECT_GT(mover.Distance, 15) << "the player starts out of his reach";
    const float before = flatDistance(runner.position(), spot.position());
    seconds(3);
    // Measures progress towards the spot, not the length of the path. About 3 m in 3 s is a walk
    // of 1 m per second.
    const float walked = before - flatDistance(runner.position(), spot.position());
    EXPECT_NEAR(walked, 3, 1) << "walking to his spot";

    // Close behind him: he runs, and gets to his spot.
    for (int frame = 0; frame < 64 * 20; ++frame) {
        // Held 12 m behind him, inside the 15 m his instruction speaks of, for 20 s, so he has
        // reason to run the whole way.
        player->object().setPosition(runner.position() - runner.forward() * 12);
        frames(1);
    }
    EXPECT_FLOAT_EQ(runner.getComponent<grit::NavAgent>()->speed, 3.5f);
    EXPECT_LT(flatDistance(runner.position(), spot.position()), 1.5f) << "at the marked spot";

    grit::PhysicsWorld& world = *engine.system<grit::PhysicsWorld>();
    // Hits are handed to this volume as trigger events, so aim, flight and the player's guns play
    // no part in the result.
    auto& hit = *need(base + "Runner/HitVolume").getComponent<grit::CapsuleCollider>();
    for (int shot = 0; shot < 4; ++shot) {
        SceneObject& round = engine.createObject("Round");
        // The tag marks the object as a round; nothing else about it resembles one from a gun.
        round.setTag("Bullet");
        auto& roundBall = round.addComponent<grit::SphereCollider>();
        frames(1);
        world.injectTriggerEnter(hit, roundBall);
        // Spaces the hits out so that each is handled before the next round is made.
        frames(6);
    }
    // Exactly zero after the fourth round, with the death pose set and the agent stopped.
    EXPECT_FLOAT_EQ(AI_Health::Instance->health, 0);
    EXPECT_TRUE(mover.AI_anim->getBool("isDead"));
    EXPECT_FLOAT_EQ(runner.getComponent<grit::NavAgent>()->speed, 0);
    // The win does not follow at once, so the test waits for it to start and then again before
    // reading what was saved.
    seconds(3.2);
    EXPECT_TRUE(ui->winStarted());
    seconds(1.5);
    // Winning level 10 must store 11, the level after it.
    EXPECT_EQ(engine.service<grit::KeyValueStore>()->getInt("Levels"), 11);
}

}  // namespace
}  // namespace game::test
