// The mission pieces of a level group: the start point carrying the whole player rig, the alarm
// sending the live agents of its group to the player, the fail panel after the player's death,
// and the hold-out clock bringing its waves on and winning at zero.
#include <gtest/gtest.h>

#include "engine/ui/ui_system.h"
#include "game/flow/countdowns.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/level/hold_out_clock.h"
#include "game/level/mission_alarm.h"
#include "game/level/mission_fail_on_death.h"
#include "game/level/player_start_point.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

// Runs mission components in a simulated AI scene: a test places objects, wires the component
// fields by hand, advances time with step() or seconds(), then reads back states, panels and log
// counts. The shared setup makes the ground, bakes it and instantiates the armed player template.
// A failed ASSERT there keeps the test body from running, so the tests use rig and player without
// checking them. The log capture is a member of the fixture, so its counts cover a whole test. Two
// derived fixtures add a bool parameter that runs one scenario with both outcomes.
class MissionPieces : public AiScene {
  protected:
    void SetUp() override {
        AiScene::SetUp();
        ground();
        bake();
        rig = content->instantiate("templates/player_armed.json");
        ASSERT_NE(rig, nullptr);
        player = engine.findFirst<ThirdPersonController>();
        ASSERT_NE(player, nullptr);
    }
    grit::SceneObject* rig = nullptr;
    ThirdPersonController* player = nullptr;
    grit::LogCapture log;
};

TEST_F(MissionPieces, StartPointCarriesCharacterAndCameraTogether) {
    grit::SceneObject& start = engine.createObject("Start");
    start.setPositionAndRotation({6, 0, -4}, Quat::euler(0, 90, 0));
    start.addComponent<PlayerStartPoint>();
    auto* cam = engine.findFirst<CamPivotController>();
    ASSERT_NE(cam, nullptr);
    // Only the length of this offset is compared later, because the 90 degree turn changes its
    // direction.
    const Vec3 offset = cam->object().position() - player->object().position();
    step();
    EXPECT_NEAR((player->object().position() - Vec3{6, 0, -4}).length(), 0, 1e-3f);
    EXPECT_NEAR(player->object().rotation().eulerAngles().y, 90, 0.1f);
    // rotY is the controller's own yaw value, so it has to agree with the start point as well as
    // the player's transform does.
    EXPECT_NEAR(cam->rotY, 90, 0.1f);
    // The camera came along: turned with the rig, not left behind at the old place.
    EXPECT_NEAR((cam->object().position() - player->object().position()).length(), offset.length(),
                0.05f);
}

TEST_F(MissionPieces, AlarmSendsLiveAgentsOfItsGroupOnce) {
    grit::SceneObject& group = engine.createObject("Guards");
    VigilAI& near = agent("Near", {4, 0, 4});
    VigilAI& dead = agent("Dead", {-4, 0, 4});
    VigilAI& other = agent("Elsewhere", {8, 0, -8});
    near.object().setParent(&group, true);
    // Near and Dead hang under the group that the alarm is given; Elsewhere stays outside it as
    // the control.
    dead.object().setParent(&group, true);
    auto& alarm = engine.createObject("Alarm").addComponent<MissionAlarm>();
    alarm.agentsRoot = &group;
    // With sighting off, only the explicit RaiseAlarm() calls below can raise the alarm.
    alarm.raiseOnSighting = false;
    step();
    // The agent dies and gets a step to settle before the alarm, so the alarm meets one that is
    // already dead.
    dead.Death();
    step();
    alarm.RaiseAlarm();
    // The second call must have no effect; the single log entry counted at the end shows it.
    alarm.RaiseAlarm();
    step();
    EXPECT_EQ(near.state, State::alert);
    EXPECT_TRUE(near.movedToLocation);
    EXPECT_NEAR((near.endDestination - player->object().position()).length(), 0, 0.5f);
    EXPECT_EQ(dead.state, State::death) << "the alarm does not raise the dead";
    EXPECT_EQ(other.state, State::normal) << "agents outside the group do not hear it";
    EXPECT_EQ(log.count("Alarm raised"), 1);
}

TEST_F(MissionPieces, AGuardAttackingRaisesTheAlarmAfterTheDelay) {
    grit::SceneObject& group = engine.createObject("Guards");
    VigilAI& spotter = agent("Spotter", {4, 0, 4});
    VigilAI& mate = agent("Mate", {-4, 0, 4});
    spotter.object().setParent(&group, true);
    mate.object().setParent(&group, true);
    auto& alarm = engine.createObject("Alarm").addComponent<MissionAlarm>();
    alarm.agentsRoot = &group;
    // raiseOnSighting keeps its default here, unlike in the test above, so one attacking agent is
    // enough to start this delay. The checks bracket it: 0.9 s is short of 1 s, and 0.2 s more
    // makes 1.1 s.
    alarm.sightingDelay = 1;
    step();
    spotter.SetState(State::attack);
    seconds(0.9);
    EXPECT_FALSE(alarm.raised);
    seconds(0.2);
    EXPECT_TRUE(alarm.raised);
    // The alarm must not overwrite an attack in progress; the mate was not fighting, so it goes to
    // alert.
    EXPECT_EQ(spotter.state, State::attack) << "the spotter keeps fighting";
    EXPECT_EQ(mate.state, State::alert);
}

// A story level shows the fail panel once, after the delay; a wave run in the same scene ends with
// its own panel, so the story's stays away.
class PlayerDeath : public MissionPieces, public ::testing::WithParamInterface<bool> {};

TEST_P(PlayerDeath, ShowsTheFailPanelOnceAfterTheDelayOutsideTheWaves) {
    const bool waves = GetParam();
    // The mode is set before the first step, so it is in place when the other components begin to
    // run.
    engine.createObject("GameManager").addComponent<GameManager>().WaveMode = waves;
    grit::SceneObject& panel = engine.createObject("FailPanel");
    panel.setActive(false);
    auto& ui = engine.createObject("UIManager").addComponent<UIManager>();
    ui.failPanel = &panel;
    auto& fail = engine.createObject("Fail").addComponent<MissionFailOnDeath>();
    fail.delay = 0.5f;
    step();
    // One second is twice the delay, so a countdown that ran without a death would already have
    // shown the panel.
    seconds(1);
    EXPECT_FALSE(panel.activeSelf()) << "alive: no panel";
    player->Health = 0;
    // Two steps are enough for the death to register but far less than the 0.5 s delay, so the
    // panel must still be off. The 0.6 s that follow take it past the delay.
    step(2);
    EXPECT_TRUE(player->IsDead);
    EXPECT_FALSE(panel.activeSelf());
    seconds(0.6);
    EXPECT_EQ(panel.activeSelf(), !waves);
    // The panel is closed by hand, and another second gives a repeated showing time to appear.
    panel.setActive(false);
    seconds(1);
    EXPECT_FALSE(panel.activeSelf()) << "shown once";
    EXPECT_EQ(log.count("Mission failed: the player died"), waves ? 0 : 1);
}

// Bool() supplies false for the story level and true for the wave run.
INSTANTIATE_TEST_SUITE_P(StoryOrWaves, PlayerDeath, ::testing::Bool());

// Waves come on as the countdown passes their time, their alarms half a second later (once their
// agents have started); zero wins with the player alive, and a dead player wins nothing.
class HoldOutClockTest : public MissionPieces, public ::testing::WithParamInterface<bool> {};

TEST_P(HoldOutClockTest, BringsWavesOnAndWinsAtZeroOnlyAlive) {
    const bool dies = GetParam();
    grit::SceneObject& win = engine.createObject("WinPanel");
    win.setActive(false);
    auto& ui = engine.createObject("UIManager").addComponent<UIManager>();
    ui.WinPanelActive = &win;
    grit::SceneObject& first = engine.createObject("First");
    grit::SceneObject& second = engine.createObject("Second");
    VigilAI& guard = agent("Guard", {6, 0, 6});
    guard.object().setParent(&second, true);
    auto& alarm = engine.createObject("Alarm", &second).addComponent<MissionAlarm>();
    alarm.agentsRoot = &second;
    // Both groups go off before the first step, so the guard and the alarm under Second begin to
    // run only when the clock switches that group on.
    first.setActive(false);
    second.setActive(false);
    grit::SceneObject& clockObject = engine.createObject("Clock");
    auto& timer = clockObject.addComponent<GamePlayTimer>();
    timer.finalcountdown = 6;
    auto& clock = clockObject.addComponent<HoldOutClock>();
    clock.timer = &timer;
    // Each entry pairs the seconds left with the group to switch on. The count of 6 is down to 5
    // after one step, which brings on First; Second at 3 needs about 2 s more, covered by the 2.1
    // s below.
    clock.waves = {{5, &first}, {3, &second}};
    step();
    EXPECT_TRUE(first.activeSelf()) << "5 s left as the first step starts";
    EXPECT_FALSE(second.activeSelf());
    seconds(2.1);
    EXPECT_TRUE(second.activeSelf());
    // Second has been on for only about 0.1 s here, short of the half second its alarm waits; the
    // next 0.6 s pass that mark.
    EXPECT_FALSE(alarm.raised);
    seconds(0.6);
    EXPECT_TRUE(alarm.raised);
    EXPECT_EQ(guard.state, State::alert);
    // The player dies after both waves are on but before zero, so the two cases differ only in the
    // outcome.
    if (dies) player->Health = 0;
    // About 2.7 s have gone and zero comes near 5 s, so 4 s more run well past the end. The
    // countdown reaches 0 even for a dead player.
    seconds(4);
    EXPECT_EQ(timer.finalcountdown, 0);
    EXPECT_EQ(clock.won(), !dies);
    EXPECT_EQ(ui.winStarted(), !dies);
    EXPECT_EQ(log.count("Held out to the end of the countdown"), dies ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Outcome, HoldOutClockTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             // Google Test needs unique suffixes without spaces or dashes, so the
                             // two outcomes get plain names.
                             return std::string(i.param ? "PlayerDies" : "PlayerHoldsOut");
                         });

}  // namespace
}  // namespace game::test
