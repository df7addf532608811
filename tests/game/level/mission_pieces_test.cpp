// The mission pieces of a level group: the start point carrying the whole player rig, the alarm
// sending the live agents of its group to the player, and the fail panel after the player's death.
#include <gtest/gtest.h>

#include "engine/ui/ui_system.h"
#include "game/flow/ui_manager.h"
#include "game/level/mission_alarm.h"
#include "game/level/mission_fail_on_death.h"
#include "game/level/player_start_point.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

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
    const Vec3 offset = cam->object().position() - player->object().position();
    step();
    EXPECT_NEAR((player->object().position() - Vec3{6, 0, -4}).length(), 0, 1e-3f);
    EXPECT_NEAR(player->object().rotation().eulerAngles().y, 90, 0.1f);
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
    dead.object().setParent(&group, true);
    auto& alarm = engine.createObject("Alarm").addComponent<MissionAlarm>();
    alarm.agentsRoot = &group;
    alarm.raiseOnSighting = false;
    step();
    dead.Death();
    step();
    alarm.RaiseAlarm();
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
    alarm.sightingDelay = 1;
    step();
    spotter.SetState(State::attack);
    seconds(0.9);
    EXPECT_FALSE(alarm.raised);
    seconds(0.2);
    EXPECT_TRUE(alarm.raised);
    EXPECT_EQ(spotter.state, State::attack) << "the spotter keeps fighting";
    EXPECT_EQ(mate.state, State::alert);
}

TEST_F(MissionPieces, PlayerDeathShowsTheFailPanelOnceAfterTheDelay) {
    grit::SceneObject& panel = engine.createObject("FailPanel");
    panel.setActive(false);
    auto& ui = engine.createObject("UIManager").addComponent<UIManager>();
    ui.failPanel = &panel;
    auto& fail = engine.createObject("Fail").addComponent<MissionFailOnDeath>();
    fail.delay = 0.5f;
    step();
    seconds(1);
    EXPECT_FALSE(panel.activeSelf()) << "alive: no panel";
    player->Health = 0;
    step(2);
    EXPECT_TRUE(player->IsDead);
    EXPECT_FALSE(panel.activeSelf());
    seconds(0.6);
    EXPECT_TRUE(panel.activeSelf());
    panel.setActive(false);
    seconds(1);
    EXPECT_FALSE(panel.activeSelf()) << "shown once";
    EXPECT_EQ(log.count("Mission failed: the player died"), 1);
}

}  // namespace
}  // namespace game::test
