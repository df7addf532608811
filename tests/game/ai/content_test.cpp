// The shipped enemy agent templates and their levels: the patrol level and the yard load, bake a
// navmesh from their static boxes, and every agent starts on it ready for its part.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "game/ai/behaviours/cover_shooter_behaviour.h"
#include "game/ai/behaviours/going_to_cover_behaviour.h"
#include "game/ai/cover_manager.h"
#include "game/combat/agent_gun.h"
#include "game/common/descendants.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

TEST_F(AiScene, PatrolLevelLoadsWithSixAgentsOnItsNavmesh) {
    // Placed like a story level group.
    grit::SceneObject& group = engine.createObject("Level_05");
    // The offset matters to the route check at the end: with the group at the origin, level space
    // and world space could not be told apart.
    group.setPosition({-20, 0, -20});
    grit::LogCapture log;
    grit::SceneObject* level = content->instantiate("templates/levels/level5_patrol.json", &group);
    // Read before the null check below, so that a failed load still lists its warnings in the test
    // output.
    for (const auto& e : log.entries())
        if (e.level >= grit::LogLevel::Warning) ADD_FAILURE() << e.text;
    ASSERT_NE(level, nullptr);
    bake();
    step(3);
    // A second look at the log, after the bake and three steps, catches what the agents report
    // while starting up.
    for (const auto& e : log.entries())
        if (e.level >= grit::LogLevel::Warning) ADD_FAILURE() << e.text;
    EXPECT_FALSE(log.contains(grit::LogLevel::Error, ""));

    std::vector<VigilAI*> agents;
    level->getComponentsInChildren(agents);
    ASSERT_EQ(agents.size(), 6u);
    // Counted in the loop and compared after it, so a guard wrongly flagged as a cover shooter, or
    // the reverse, changes the total of 2.
    int gunmen = 0;
    for (VigilAI* a : agents) {
        SCOPED_TRACE(a->object().name());
        // The two gunmen hold cover by the container and the kiosk; the guards fight hand to hand.
        if (a->coverShooterMode) {
            ++gunmen;
            EXPECT_NE(a->object().getComponent<AgentGun>(), nullptr);
            EXPECT_FLOAT_EQ(a->waypoints.randomizeRadius, 2.5f);
        }
        // These checks hold for guards and gunmen alike. They need the bake and the steps above,
        // since the agents must already be on the mesh and in their first state.
        EXPECT_TRUE(a->hasPatrolRoute());
        EXPECT_NE(a->voices(), nullptr);
        EXPECT_FALSE(a->voices()->GetAudios(AudioScriptable::AudioType::Death).empty());
        EXPECT_EQ(a->state, State::normal);
        EXPECT_TRUE(a->navmeshAgent->isOnNavMesh());
        EXPECT_EQ(a->vision.hostileTags, std::vector<std::string>{"Player"});
        ASSERT_TRUE(a->anim) << "no animator";
        EXPECT_TRUE(a->anim->isReady());
        EXPECT_TRUE(a->animManager.CheckAnimExists("Death"));
        // The guards turn on the spot with their own clips; the gunmen's model has none.
        if (!a->coverShooterMode) {
            EXPECT_TRUE(a->animManager.CheckAnimExists(a->waypoints.leftTurnAnimNormal));
        }
        // Each waypoint must be reachable over the baked mesh, so moving a prop onto a route in
        // the level file can fail here.
        for (Vec3 p : a->waypoints.waypoints)
            EXPECT_TRUE(a->IsPathReachable(p)) << p.x << "," << p.z;
    }
    EXPECT_EQ(gunmen, 2);
    // Routes are written in the level's space and walked in the world's.
    VigilAI* loop = level->findChild("GuardLoop")->getComponent<VigilAI>();
    ASSERT_EQ(loop->waypoints.waypoints.size(), 4u);
    // The group stands at x = -20, so a point at x = -13 relative to it is walked at -13 - 20 =
    // -33.
    EXPECT_FLOAT_EQ(loop->waypoints.waypoints[0].x, -33);
    EXPECT_TRUE(loop->waypoints.loop);
    // The agents are looked up by object name, so renaming GuardLoop or GuardPingPong in the level
    // file breaks this test.
    VigilAI* pp = level->findChild("GuardPingPong")->getComponent<VigilAI>();
    EXPECT_TRUE(pp->waypoints.pingPong);
    EXPECT_FALSE(pp->waypoints.randomize);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(AiScene, TheYardLoadsWithSixGunmenReadyToTakeCover) {
    grit::SceneObject& group = engine.createObject("Level_07");
    group.setPosition({60, 0, -20});
    grit::LogCapture log;
    grit::SceneObject* yard = content->instantiate("templates/levels/level7_yard.json", &group);
    ASSERT_NE(yard, nullptr);
    bake();
    step(3);
    // The capture was opened before the level was created, so this single pass covers loading,
    // baking and the first steps.
    for (const auto& e : log.entries())
        if (e.level >= grit::LogLevel::Warning) ADD_FAILURE() << e.text;

    std::vector<VigilAI*> agents;
    yard->getComponentsInChildren(agents);
    ASSERT_EQ(agents.size(), 6u);
    for (VigilAI* a : agents) {
        SCOPED_TRACE(a->object().name());
        EXPECT_TRUE(a->coverShooterMode);
        EXPECT_TRUE(a->navmeshAgent->isOnNavMesh());
        const auto* shooter = a->object().getComponent<CoverShooterBehaviour>();
        const auto* cover = a->object().getComponent<GoingToCoverBehaviour>();
        const auto* gun = a->object().getComponent<AgentGun>();
        // Stops the test here if a part is missing, because the checks below read through these
        // pointers.
        ASSERT_TRUE(shooter && cover && gun);
        // The agent's own references must point to the components on its object, which shows that
        // it picked them up while starting.
        EXPECT_EQ(a->coverShooterBehaviour.get(), shooter);
        EXPECT_EQ(a->goingToCoverBehaviour.get(), cover);
        // The names are read from the behaviours themselves, so a clip renamed in either the
        // template or the controller is caught here.
        for (const std::string& anim : {shooter->shootingAnim, shooter->idleAnim, shooter->moveAnim,
                                        cover->lowCoverAnim, cover->highCoverAnim})
            EXPECT_TRUE(a->animManager.CheckAnimExists(anim)) << anim;
        EXPECT_NE(findDescendant(a->object(), "Muzzle"), nullptr);
    }
}

TEST_F(AiScene, PropsThatCanServeAsCoverAreOnTheGunmensCoverLayers) {
    grit::SceneObject* gunman = content->instantiate("templates/enemy_gunman_agent.json");
    ASSERT_NE(gunman, nullptr);
    // The shipped gunman supplies both the layer mask and the minimum height, so the props are
    // judged by the values used in play. No bake is needed, as only colliders and layers are read.
    const GoingToCoverBehaviour& cover = *gunman->getComponent<GoingToCoverBehaviour>();
    for (const char* prop :
         {"templates/props/building.json", "templates/props/crate.json",
          "templates/levels/level7_yard.json", "templates/levels/level5_patrol.json"}) {
        SCOPED_TRACE(prop);
        grit::SceneObject* o = content->instantiate(prop);
        ASSERT_NE(o, nullptr);
        std::vector<grit::Collider*> colliders;
        o->getComponentsInChildren(colliders);
        for (const grit::Collider* c : colliders) {
            const grit::SceneObject& owner = c->object();
            // Ground slabs, agents and pick-ups are not cover.
            if (c->isTrigger() || owner.layer() == kTerrainLayer ||
                owner.getComponentInParent<VigilAI>())
                continue;
            // Anything lower than the gunman accepts may be on whatever layer it likes. A collider
            // of exactly the minimum height is still checked.
            if (coverHeightOf(*c) < cover.minCoverHeight) continue;
            // The mask holds one bit per layer: an owner on layer 3 gives 1 << 3 = 8, and the
            // result is nonzero only if coverLayers has that bit. A prop on another layer would be
            // ignored by the cover search.
            EXPECT_NE(cover.coverLayers & (1u << owner.layer()), 0u) << owner.path();
        }
    }
}

}  // namespace
}  // namespace game::test
