// Turn-taking at a target: three agents that see the player register with its manager; one at a
// time gets the attack slot, a freed slot waits for the next cycle, a dead holder is replaced,
// agents that lost or changed their target are dropped, and with callEnemies off nobody attacks.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/ai/attack_slots.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

class AttackSlots : public AiScene {
  protected:
    void SetUp() override {
        AiScene::SetUp();
        ground();
        bake();
        player = &target("Player", {0, 0, 6});
        for (float x : {-2.0f, 0.0f, 2.0f})
            agents.push_back(&agent("Guard", {x, 0, 0}));
        step(2);
        for (VigilAI* a : agents) {
            ASSERT_EQ(a->enemyToAttack.get(), player);
            ASSERT_EQ(a->state, State::attack);
        }
        manager = &VigilAIEnemyManager::For(*player);
        for (VigilAI* a : agents)
            manager->AddEnemy(*a);
    }
    /// The agents holding the slot.
    std::vector<VigilAI*> holders() const {
        std::vector<VigilAI*> out;
        for (VigilAI* a : agents)
            if (a->isAttacking) out.push_back(a);
        return out;
    }
    /// Stops vision, so targets set by hand stay as set.
    void blindfold() {
        for (VigilAI* a : agents)
            a->vision.pulseRate = 1 << 20;
    }

    grit::SceneObject* player = nullptr;
    std::vector<VigilAI*> agents;
    VigilAIEnemyManager* manager = nullptr;
};

TEST_F(AttackSlots, OneAttackerAtATimeAndNoOtherWhileItHoldsTheSlot) {
    EXPECT_EQ(&VigilAIEnemyManager::For(*player), manager) << "one manager per target";
    manager->AddEnemy(*agents[0]);
    EXPECT_EQ(manager->enemiesScheduled.size(), 3u) << "each agent at most once";

    seconds(4.9);
    EXPECT_TRUE(holders().empty());
    seconds(0.2);
    auto first = holders();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->state, State::attack);
    seconds(20);
    auto later = holders();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0], first[0]) << "held cycles are skipped";
}

TEST_F(AttackSlots, AFreedSlotWaitsForTheNextCycleBoundary) {
    seconds(5.1);
    ASSERT_EQ(holders().size(), 1u);
    seconds(1.4);
    holders()[0]->StopAttack();  // the attack ran its 1.5 s
    seconds(3.4);
    EXPECT_TRUE(holders().empty()) << "nobody until the boundary at 10 s";
    seconds(0.2);
    EXPECT_EQ(holders().size(), 1u);
}

TEST_F(AttackSlots, WhenTheHolderDiesAnotherTakesOverAtTheNextCycle) {
    seconds(5.1);
    ASSERT_EQ(holders().size(), 1u);
    VigilAI* dead = holders()[0];
    dead->Death();
    seconds(5);
    EXPECT_FALSE(manager->IsScheduled(*dead));
    std::vector<VigilAI*> alive;
    for (VigilAI* a : agents)
        if (a != dead && a->isAttacking) alive.push_back(a);
    ASSERT_EQ(alive.size(), 1u) << "a live agent holds the slot";
    EXPECT_EQ(alive[0]->state, State::attack);
    EXPECT_EQ(dead->state, State::death) << "the corpse stays down";
}

TEST_F(AttackSlots, TheSweepDropsAgentsWithoutThisTargetIncludingNeighbours) {
    blindfold();
    grit::SceneObject& other = target("Other", {10, 0, 10});
    grit::SceneObject& chest = engine.createObject("Chest", player);
    VigilAI& fourth = agent("Fourth", {4, 0, 0});
    fourth.vision.pulseRate = 1 << 20;
    manager->AddEnemy(fourth);
    agents[0]->enemyToAttack = nullptr;  // lost the target
    agents[1]->enemyToAttack = &other;   // after another one, right behind it in the list
    agents[2]->enemyToAttack = &chest;   // a part of this target still counts
    grit::Ref<VigilAI> gone(&fourth);
    engine.destroy(fourth.object());
    step();
    ASSERT_FALSE(gone);
    seconds(5.1);
    ASSERT_EQ(manager->enemiesScheduled.size(), 1u);
    EXPECT_EQ(manager->enemiesScheduled[0].get(), agents[2]);
    EXPECT_TRUE(agents[2]->isAttacking);
}

TEST_F(AttackSlots, WithCallEnemiesOffNobodyAttacks) {
    manager->callEnemies = false;
    seconds(20.1);
    EXPECT_TRUE(holders().empty());
    EXPECT_EQ(manager->enemiesScheduled.size(), 3u);
}

TEST_F(AttackSlots, EveryAgentGetsItsTurnOverTheCycles) {
    std::set<VigilAI*> seen;
    for (int cycle = 0; cycle < 12; ++cycle) {
        seconds(5);
        auto h = holders();
        ASSERT_LE(h.size(), 1u);
        for (VigilAI* a : h) {
            seen.insert(a);
            a->StopAttack();
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
}  // namespace game::test
