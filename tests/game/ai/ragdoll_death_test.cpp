// Enemies fall as ragdolls when they die: the agents of the story levels when their state
// machine dies, the wave mode's melee agents with the ragdoll force their damage passes.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/body.h"
#include "engine/ragdoll/ragdoll.h"
#include "engine/services/melee_agent.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

class RagdollDeath : public AiScene {};

TEST_F(RagdollDeath, EveryEnemyFallsAsARagdoll) {
    struct Case {
        const char* templ;
        bool melee;  // the wave mode's agents die through their damage entry point
    };
    const Case cases[] = {{"templates/enemy_grunt_agent.json", false},
                          {"templates/enemy_gunman_agent.json", false},
                          {"templates/waves/wave_walker.json", true},
                          {"templates/waves/wave_brute.json", true}};
    ground();
    bake();
    grit::SceneObject& shooter = target("Player", {0, 0, -6});
    float x = -9;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templ);
        grit::SceneObject* enemy = content->instantiate(c.templ, {x += 4, 0, 0}, Quat{});
        ASSERT_NE(enemy, nullptr);
        grit::test::stepFrames(engine, 8);
        grit::Ragdoll* rig = enemy->getComponentInChildren<grit::Ragdoll>();
        ASSERT_NE(rig, nullptr) << "the enemy carries a ragdoll";
        ASSERT_TRUE(rig->built());
        EXPECT_FALSE(rig->simulated());
        if (c.melee) {
            enemy->getComponent<grit::MeleeAgent>()->TakeDamage(
                500, grit::MeleeAgent::AttackerKind::Player, &shooter, 100, false);
        } else {
            enemy->getComponent<VigilAI>()->hitEnemy = &shooter;
            enemy->getComponent<VigilAI>()->Death();
        }
        grit::test::stepFrames(engine, 1);
        EXPECT_TRUE(rig->simulated());
        EXPECT_FALSE(rig->object().getComponent<grit::Animator>()->enabled());
        grit::test::stepSeconds(engine, 4);
        const grit::SceneObject& hips = *rig->rootBone();
        EXPECT_LT(hips.position().y, 0.35f) << "lying on the ground";
        EXPECT_GT(hips.position().z, 0.05f) << "thrown away from the shooter";
        for (const grit::Ref<grit::Body>& b : rig->bodies())
            EXPECT_GT(b->object().position().y, -0.05f) << b->object().name();
    }
}

}  // namespace
}  // namespace game::test
