// The chase and the flight: the prompt that starts the chase car, the distance countdown that
// wins or fails the chase, and the fleeing character that walks, runs and stops when it dies.
#include "engine/anim/animator.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/ai_distance.h"
#include "game/ai/ai_movement.h"
#include "game/ai/handle_ai.h"
#include "game/combat/ai_health.h"
#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

using grit::Vec3;

// Leaves each test with the GamePlay scene loaded, an object tagged Player, and a car whose
// AI_Distance has a 20 m limit and a text for its clock. The chase is still off when SetUp ends,
// so a test that needs it on calls startChase() first.
class ChaseTest : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        startAtMenu();
        frames(1);
        ASSERT_TRUE(engine.loadNow("GamePlay"));
        frames(1);
        player = &engine.createObject("Player");
        player->setTag("Player");
        timerText = &makeText(engine, "Timer");
        SceneObject& car = engine.createObject("ChaseCar");
        target = &car.addComponent<AI_Distance>();
        target->targetDistance = 20;
        target->TimerUI = timerText;
    }
    /// What the start button does: the chase is on and the countdown may step.
    void startChase() {
        // The countdown stays at 180 until these flags are set; ChaseStartTest checks that
        // HandleAi::ActiveAi() leaves both in the same state.
        GamePlayHandler::Instance->AIStart = true;
        UIManager::Instance->ClockTick = false;
    }
    // The car is never moved from the origin, so the player's z is also its distance from the car.
    void playerAt(float metres) { player->setPosition({0, 0, metres}); }

    SceneObject* player = nullptr;
    SceneObject* timerText = nullptr;
    AI_Distance* target = nullptr;
};

TEST_F(ChaseTest, TheCountdownWaitsForTheStartThenShowsTimeLeftTurnsRedAndWinsAfter180Steps) {
    // Well inside the 20 m limit, so the distance test cannot end the chase while the clock is
    // being watched.
    playerAt(5);
    run(3);
    EXPECT_EQ(target->finalcountdown, 180) << "the manager holds the clock until the start";
    startChase();
    // The first step falls in the first frame after the start: 180 becomes 179, which is 2 * 60 +
    // 59 and reads 02:59.
    frames(1);
    EXPECT_EQ(widgets::text(timerText), "02:59");

    // Going one frame at a time ends the loop in the very frame that reaches 10, so the text and
    // its colour are read before the next step.
    while (target->finalcountdown > 10)
        frames(1);
    EXPECT_EQ(widgets::text(timerText), "00:10");
    EXPECT_EQ(widgets::textColor(timerText), grit::Color::white());
    // At 10 the text is still white, so this run has to carry the clock past 10 without reaching
    // the win.
    run(1.02);
    EXPECT_EQ(widgets::textColor(timerText), grit::Color::red());
    EXPECT_FALSE(UIManager::Instance->winStarted());

    run(11);
    EXPECT_EQ(widgets::text(timerText), "00:00");
    EXPECT_TRUE(target->isGameWin);
    EXPECT_TRUE(UIManager::Instance->winStarted());
    // Time for a second win to show itself: the level count must stay at 1 although the clock has
    // already run out.
    run(2);
    EXPECT_EQ(levels(), 1) << "won once";
    EXPECT_FALSE(on(failPanel));
    EXPECT_EQ(log.count("level Fail"), 0);
}

TEST_F(ChaseTest, TheDistanceTestIsStrictAndOnlyCountsOnceTheChaseIsOn) {
    // Ten times the limit, yet no failure, because the distance only matters after startChase().
    playerAt(200);
    run(1);
    EXPECT_FALSE(on(failPanel)) << "no chase yet";
    startChase();
    // Exactly 20 m still passes and 20.1 m fails. The failing pair has to come last, since nothing
    // here hides the panel again.
    for (auto [metres, fails] :
         {std::pair{20.0f, false}, std::pair{19.0f, false}, std::pair{20.1f, true}}) {
        playerAt(metres);
        frames(1);
        EXPECT_EQ(on(failPanel), fails) << metres << " m";
    }
}

TEST_F(ChaseTest, AFailedChaseStopsItsCountdownAndCanNoLongerWin) {
    playerAt(5);
    startChase();
    // With only 2 left, the later run(10) would easily reach zero and win if the failure did not
    // stop the clock.
    while (target->finalcountdown > 2)
        frames(1);
    playerAt(30);
    frames(3);
    EXPECT_TRUE(on(failPanel));
    EXPECT_TRUE(target->failed());
    EXPECT_EQ(log.count("level Fail"), 1) << "said once, not every frame";
    // Hiding the panel by hand separates the two effects of failing: the log line is written once,
    // while the panel is switched on again in each frame out of range.
    failPanel->setActive(false);
    frames(1);
    EXPECT_TRUE(on(failPanel)) << "shown again every frame the player is too far";

    playerAt(5);  // back in range: the chase stays lost
    run(10);
    EXPECT_EQ(target->finalcountdown, 2);
    EXPECT_FALSE(target->isGameWin);
    EXPECT_FALSE(UIManager::Instance->winStarted());
    EXPECT_EQ(levels(), 0);
}

TEST_F(ChaseTest, WithoutAManagerNothingRunsAndOneWarningIsGiven) {
    engine.destroy(UIManager::Instance->object());
    frames(1);
    run(2);
    EXPECT_EQ(target->finalcountdown, 180);
    // Many frames have run by now, so a count of 1 shows that the warning is not repeated. The
    // text carries the object name given in SetUp.
    EXPECT_EQ(log.count("AI_Distance on ChaseCar: the scene has no UIManager"), 1);
}

class ChaseStartTest : public ChaseTest {};

TEST_F(ChaseStartTest, ThePlayerArrivingShowsThePromptAndItsButtonSetsTheChaseGoing) {
    grit::PhysicsWorld& world = grit::installPhysics(engine);
    SceneObject& popup = engine.createObject("Prompt");
    popup.setActive(false);
    SceneObject& car = target->object();
    auto& controller = car.addComponent<Vehicle>();
    auto& driver = car.addComponent<grit::VehicleAiDriver>();
    auto& indicator = car.addComponent<grit::WaypointIndicator>();
    // All three parts start switched off, so finding them enabled later proves that ActiveAi() did
    // it.
    for (grit::Component* c :
         {static_cast<grit::Component*>(&controller), static_cast<grit::Component*>(&driver),
          static_cast<grit::Component*>(&indicator)})
        c->setEnabled(false);
    SceneObject& volume = engine.createObject("ChaseStart");
    auto& box = volume.addComponent<grit::BoxCollider>();
    box.setTrigger(true);
    auto& start = volume.addComponent<HandleAi>();
    start.instructionPopup = &popup;
    start.carController = &controller;
    start.carAiDriver = &driver;
    start.indicator = &indicator;
    SceneObject& stranger = engine.createObject("Stranger");
    auto& strangerBox = stranger.addComponent<grit::BoxCollider>();
    auto& playerBox = player->addComponent<grit::BoxCollider>();
    frames(1);

    // The stranger has a collider like the player's but not the tag, and it enters first, while
    // the popup is still hidden.
    world.injectTriggerEnter(box, strangerBox);
    EXPECT_FALSE(popup.activeSelf());
    world.injectTriggerEnter(box, playerBox);
    EXPECT_TRUE(popup.activeSelf());
    // Showing the prompt must not start anything: the chase flag stays off and the clock stays
    // held until the button is used.
    EXPECT_FALSE(GamePlayHandler::Instance->AIStart);
    EXPECT_TRUE(UIManager::Instance->ClockTick);

    start.ActiveAi();
    EXPECT_FALSE(popup.activeSelf());
    EXPECT_TRUE(controller.enabled() && driver.enabled() && indicator.enabled());
    EXPECT_FALSE(volume.activeSelf()) << "the chase starts once";
    EXPECT_TRUE(GamePlayHandler::Instance->AIStart);
    EXPECT_FALSE(UIManager::Instance->ClockTick);
    frames(1);
    EXPECT_EQ(widgets::text(timerText), "02:59");
}

// Reuses the tagged player of ChaseTest and adds a runner at the origin and a spot tagged
// AITrigger 50 m away.
class FleeTest : public ChaseTest {
  protected:
    void SetUp() override {
        ChaseTest::SetUp();
        spot = &engine.createObject("Spot");
        spot->setTag("AITrigger");
        spot->setPosition({0, 0, 50});
        SceneObject& runner = engine.createObject("Runner");
        agent = &runner.addComponent<grit::NavAgent>();
        health = &runner.addComponent<AI_Health>();
        mover = &runner.addComponent<AI_Movement>();
        // Lets the mover run once, because the first test reads its Instance and destination
        // before any other frame.
        frames(1);
    }
    SceneObject* spot = nullptr;
    grit::NavAgent* agent = nullptr;
    AI_Health* health = nullptr;
    AI_Movement* mover = nullptr;
};

TEST_F(FleeTest, ItHeadsForTheMarkedSpotWalkingAndRunsWhenThePlayerIsWithin15Metres) {
    EXPECT_EQ(AI_Movement::Instance.get(), mover);
    EXPECT_EQ(mover->destination.get(), spot);
    // The 15 m limit is inclusive: 15.1 m gives walking speed 1 and 15.0 m gives running speed
    // 3.5. The runner stands at the origin, so the player's x is the expected Distance.
    for (auto [metres, speed] : {std::pair{30.0f, 1.0f}, std::pair{15.1f, 1.0f},
                                 std::pair{15.0f, 3.5f}, std::pair{4.0f, 3.5f}}) {
        player->setPosition({metres, 0, 0});
        frames(1);
        EXPECT_FLOAT_EQ(mover->Distance, metres);
        EXPECT_FLOAT_EQ(agent->speed, speed) << metres << " m";
    }

    spot->setPosition({10, 0, 10});  // the spot is looked up every frame
    frames(1);
    EXPECT_EQ(mover->destination.get(), spot);
}

TEST_F(FleeTest, ItStopsWhenItsHealthIsGoneAndMissingPartsAreSkipped) {
    player->setPosition({5, 0, 0});
    // The player is 5 m away, which would mean running at 3.5, so a speed of 0 can only come from
    // the lost health.
    health->health = 0;
    frames(1);
    EXPECT_FLOAT_EQ(agent->speed, 0);

    // No spot, no health script: it keeps its pace and goes nowhere new.
    engine.destroy(*spot);
    engine.destroy(*health);
    frames(2);
    EXPECT_FALSE(mover->destination);
    // The player is still 5 m away, and with no health script left to report a death the runner is
    // back at its running speed.
    EXPECT_FLOAT_EQ(agent->speed, 3.5f);
}

}  // namespace
}  // namespace game::test
