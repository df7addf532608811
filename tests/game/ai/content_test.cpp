// The shipped enemy agent templates and the patrol level: they load, bake a navmesh from the
// level's static boxes, and every agent starts on it with a valid patrol.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

TEST_F(AiScene, PatrolLevelLoadsWithFourAgentsOnItsNavmesh) {
    // Placed like a story level group.
    grit::SceneObject& group = engine.createObject("Level_05");
    group.setPosition({-20, 0, -20});
    grit::LogCapture log;
    grit::SceneObject* level = content->instantiate("templates/levels/level5_patrol.json", &group);
    for (const auto& e : log.entries())
        if (e.level >= grit::LogLevel::Warning) ADD_FAILURE() << e.text;
    ASSERT_NE(level, nullptr);
    bake();
    step(3);
    for (const auto& e : log.entries())
        if (e.level >= grit::LogLevel::Warning) ADD_FAILURE() << e.text;
    EXPECT_FALSE(log.contains(grit::LogLevel::Error, ""));

    std::vector<VigilAI*> agents;
    level->getComponentsInChildren(agents);
    ASSERT_EQ(agents.size(), 4u);
    for (VigilAI* a : agents) {
        SCOPED_TRACE(a->object().name());
        EXPECT_TRUE(a->hasPatrolRoute());
        EXPECT_NE(a->voices(), nullptr);
        EXPECT_FALSE(a->voices()->GetAudios(AudioScriptable::AudioType::Death).empty());
        EXPECT_EQ(a->state, State::normal);
        EXPECT_TRUE(a->navmeshAgent->isOnNavMesh());
        EXPECT_EQ(a->vision.hostileTags, std::vector<std::string>{"Player"});
        ASSERT_TRUE(a->anim) << "no animator";
        EXPECT_TRUE(a->anim->isReady());
        EXPECT_TRUE(a->animManager.CheckAnimExists("Death"));
        EXPECT_TRUE(a->animManager.CheckAnimExists(a->waypoints.leftTurnAnimNormal));
        for (Vec3 p : a->waypoints.waypoints)
            EXPECT_TRUE(a->IsPathReachable(p)) << p.x << "," << p.z;
    }
    // Routes are written in the level's space and walked in the world's.
    VigilAI* loop = level->findChild("GuardLoop")->getComponent<VigilAI>();
    ASSERT_EQ(loop->waypoints.waypoints.size(), 4u);
    EXPECT_FLOAT_EQ(loop->waypoints.waypoints[0].x, -33);
    EXPECT_TRUE(loop->waypoints.loop);
    VigilAI* pp = level->findChild("GuardPingPong")->getComponent<VigilAI>();
    EXPECT_TRUE(pp->waypoints.pingPong);
    EXPECT_FALSE(pp->waypoints.randomize);
}

}  // namespace
}  // namespace game::test
