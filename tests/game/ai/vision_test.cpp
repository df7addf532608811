// Sight: the cone of the state, walls in the way, height, close contact, alert tags and the
// nearest of several targets.
#include <gtest/gtest.h>

#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

class VisionTest : public AiScene {
  protected:
    void SetUp() override {
        AiScene::SetUp();
        ground();
        bake();
    }
};

TEST_F(VisionTest, SeesThePlayerInsideTheConeButNotBehindAWallOrOutsideIt) {
    VigilAI& ai = agent("Eye", {0, 0, 0});  // facing +z
    grit::SceneObject& player = target("Player", {1, 0, 6});
    step(2);
    EXPECT_EQ(ai.enemyToAttack.get(), &player);
    EXPECT_EQ(ai.state, State::attack);  // no surprise state: straight to attack
    EXPECT_NEAR(ai.distanceToEnemy, std::hypot(1.0f, 6.0f), 1e-3f);

    // Behind a wall.
    VigilAI& blind = agent("Blind", {10, 0, 0});
    box("Wall", {10, 1.5f, 3}, {4, 3, 0.4f}, kWallsLayer);
    target("Player2", {10, 0, 6});
    // Outside the 90 degree cone, behind the agent.
    VigilAI& back = agent("Back", {-15, 0, -12});
    target("Player3", {-15, 0, -17});
    step(3);
    EXPECT_FALSE(blind.enemyToAttack);
    EXPECT_EQ(blind.state, State::normal);
    EXPECT_FALSE(back.enemyToAttack);
    // ...but the 360 degree attack cone sees all round.
    back.SetState(State::attack);
    step(2);
    ASSERT_TRUE(back.enemyToAttack);
    EXPECT_EQ(back.enemyToAttack->name(), "Player3");
    // Losing sight in attack clears the target at the next pulse.
    back.enemyToAttack->setPosition({-15, 0, -40});
    step(2);
    EXPECT_FALSE(back.enemyToAttack);
}

TEST_F(VisionTest, TooHighOrOutOfRangeIsNotSeenAndHitChangesNothing) {
    VigilAI& ai = agent("Eye", {0, 0, 0});
    grit::SceneObject& player = target("Player", {0, 4.5f, 5});  // above 1.2 + 0 + 1 + 2
    box("Ledge", {0, 4.0f, 5}, {2, 1, 2});
    step(2);
    EXPECT_FALSE(ai.enemyToAttack);
    player.setPosition({0, 0, 12});  // beyond the 10 m normal range
    step(2);
    EXPECT_FALSE(ai.enemyToAttack);
    ai.SetState(State::hit);
    player.setPosition({0, 0, 4});
    step(2);
    EXPECT_EQ(ai.state, State::hit);
}

TEST_F(VisionTest, TheNearestOfTwoTargetsIsChosen) {
    VigilAI& ai = agent("Eye", {0, 0, 0});
    target("Far", {-1, 0, 8});
    grit::SceneObject& near = target("Near", {1, 0, 4});
    step(2);
    EXPECT_EQ(ai.enemyToAttack.get(), &near);
}

TEST_F(VisionTest, SurprisedFirstWhenTheStateIsUsed) {
    VigilAI& ai = agent("Eye", {0, 0, 0});
    ai.useSurprisedState = true;
    grit::SceneObject& player = target("Player", {0, 0, 5});
    step(2);
    EXPECT_EQ(ai.state, State::surprised);
    EXPECT_NEAR(ai.enemyPosOnSurprised.z, player.position().z, 1e-4f);
}

TEST_F(VisionTest, CloseContactFromBehindIsFeltEveryFifthFrame) {
    VigilAI& ai = agent("Eye", {0, 0, 0});
    ai.checkEnemyContact = true;
    ai.vision.pulseRate = 1000;  // sight out of the way
    grit::SceneObject& player = target("Player", {0, 0, -0.8f});
    step(4);
    EXPECT_FALSE(ai.enemyToAttack);
    step(2);
    EXPECT_EQ(ai.enemyToAttack.get(), &player);
    EXPECT_EQ(ai.state, State::attack);
}

TEST_F(VisionTest, AnAlertTagIsNoticedOnceAndAHostileTagWins) {
    VigilAI& ai = agent("Eye", {0, 0, 0});
    StubBehaviour& look = ai.object().addComponent<StubBehaviour>();
    look.role = AIStateBehaviour::Slot::AlertTag;
    ai.vision.alertTags = {{"Noise", &look, "Heard"}, {"Player", {}, ""}};
    grit::SceneObject& noise = target("Radio", {0, 0, -4}, "Noise");  // behind: no cone needed
    step(2);
    EXPECT_EQ(noise.tag(), "Heard");
    EXPECT_EQ(ai.state, State::sawAlertTag);
    EXPECT_EQ(ai.sawAlertTagName, "Noise");
    step();
    EXPECT_TRUE(look.enabled());
    EXPECT_TRUE(ai.vision.alertTags[1].alertTag.empty());  // blanked: "Player" is hostile
}

TEST_F(VisionTest, SetEnemyKeepsTheFirstTarget) {
    VigilAI& ai = agent("Eye", {0, 0, 0});
    ai.vision.pulseRate = 1000;
    grit::SceneObject& a = target("A", {3, 0, -3});
    grit::SceneObject& b = target("B", {-3, 0, -3});
    step();
    ai.SetEnemy(&a, true);
    EXPECT_EQ(ai.enemyToAttack.get(), &a);
    EXPECT_EQ(ai.state, State::attack);
    ai.SetEnemy(&b, true);
    EXPECT_EQ(ai.enemyToAttack.get(), &a);
    EXPECT_NEAR(ai.checkEnemyPosition.x, 3, 1e-3f);
}

}  // namespace
}  // namespace game::test
