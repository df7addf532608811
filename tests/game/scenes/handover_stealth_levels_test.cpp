// Story levels 11 and 12 as shipped. The hand-over: the contact by the start gives the rifle,
// the three gang members up the street are the level's count and the street's tally. The
// ledger: two guards hold the gate facing out; a stone beside it draws both away and the ledger
// reached unseen wins, while walking up to the gate in their sight fails.
#include <vector>

#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "game/ai/agent_point.h"
#include "game/ai/demo/death_demo_script.h"
#include "game/ai/quest_enemy.h"
#include "game/ai/vigil_ai.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_fade.h"
#include "game/flow/ui_manager.h"
#include "game/level/player_start_point.h"
#include "game/level/stealth_mission.h"
#include "game/player/third_person_controller.h"
#include "game/player/thrown_stone.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::SceneObject;
using grit::Vec3;
using State = VigilAI::State;

class LateStoryLevels : public SceneTest {
  protected:
    void play(int level) {
        load("MainMenu");
        frames(1);
        GameManager::Instance->Level_Selected = level;
        load("GamePlay");
        frames(2);
        group = GamePlayHandler::Instance->Levels[static_cast<size_t>(level)].Level.get();
        player = engine.findFirst<ThirdPersonController>();
        ASSERT_TRUE(group && player);
    }
    template <class T>
    std::vector<T*> under() const {
        std::vector<T*> out;
        group->getComponentsInChildren(out, true);
        return out;
    }
    /// A point of the level group in the world.
    Vec3 local(Vec3 p) const { return group->transformPoint(p); }
    void putPlayer(Vec3 world) { player->object().setPosition(world); }
    bool warned() const {
        for (const auto& e : log.entries())
            if (e.level >= grit::LogLevel::Warning) return true;
        return false;
    }

    SceneObject* group = nullptr;
    ThirdPersonController* player = nullptr;
};

TEST_F(LateStoryLevels, StartPointsStandBesideEachLevelsContent) {
    for (int level : {11, 12}) {
        SCOPED_TRACE(level);
        play(level);
        EXPECT_FALSE(warned());
        const auto starts = under<PlayerStartPoint>();
        ASSERT_EQ(starts.size(), 1u);
        seconds(1);
        const Vec3 start = starts[0]->object().position();
        EXPECT_LT((player->object().position() - start).length(), 0.3f);
        // Its people are within a short walk, on the navmesh.
        for (VigilAI* a : under<VigilAI>()) {
            EXPECT_LT((a->object().position() - start).length(), 32) << a->object().name();
            EXPECT_TRUE(a->navmeshAgent->isOnNavMesh()) << a->object().name();
            EXPECT_EQ(a->state, State::normal) << a->object().name();
        }
        EXPECT_FALSE(warned());
        // The instruction is up, whole.
        seconds(3.5);
        const auto* prompt = ObjectiveHandler::Instance.get();
        ASSERT_TRUE(prompt);
        EXPECT_NE(prompt->prompt().find(level == 11 ? "contact" : "ledger"), std::string::npos)
            << prompt->prompt();
        EXPECT_GT(engine.findFirst<UI_Fade>()->opacity(), 0.9f);
    }
}

TEST_F(LateStoryLevels, TheContactHandsTheRifleOverAndTheStreetsThreeKillsWin) {
    play(11);
    const auto contacts = under<AgentPoint>();
    ASSERT_EQ(contacts.size(), 1u);
    AgentPoint& contact = *contacts[0];
    const auto gang = under<VigilAI>();
    ASSERT_EQ(gang.size(), 3u);
    EXPECT_EQ(GamePlayHandler::Instance->currentLevel()->missionTargets, 3);
    Quest_Enemy& tally = *Quest_Enemy::Instance;
    ASSERT_EQ(tally.EnemyArray.size(), 1u);
    EXPECT_EQ(tally.EnemyArray[0].StreetCounter, 3);
    EXPECT_EQ(tally.EnemyArray[0].EnemyStreets.size(), 3u);
    SceneObject* rifle = contact.weapon.get();
    ASSERT_TRUE(rifle);
    EXPECT_FALSE(rifle->activeSelf());

    putPlayer(contact.object().position() + Vec3{0, 0, -1.5f});
    seconds(3.5);
    EXPECT_TRUE(contact.isTriggered);
    EXPECT_TRUE(rifle->activeInHierarchy());
    EXPECT_FALSE(contact.missionTrigger->activeSelf());
    // The gang is still where it was, unaware of the meeting.
    for (VigilAI* a : gang)
        EXPECT_EQ(a->state, State::normal) << a->object().name();

    for (VigilAI* a : gang)
        for (int blow = 0; blow < 6; ++blow)
            a->object().getComponent<DeathDemoScript>()->HitEnemy();
    frames(1);
    EXPECT_EQ(GamePlayHandler::Instance->countDestroies, 3);
    EXPECT_TRUE(UIManager::Instance->winStarted());
    seconds(3.5);  // the bodies go, and each counts for the street
    EXPECT_EQ(log.count("Generate Message When coun=StreetCounter3"), 1);
}

TEST_F(LateStoryLevels, AStoneBesideTheGateDrawsBothGuardsAndTheLedgerUnseenWins) {
    play(12);
    const auto guards = under<VigilAI>();
    ASSERT_EQ(guards.size(), 2u);
    StealthMission& mission = *under<StealthMission>().at(0);
    seconds(2);
    for (VigilAI* g : guards)  // standing guard, facing out of the gate
        EXPECT_LT(g->object().forward().z, -0.95f) << g->object().name();

    SceneObject& stone = engine.createObject("Stone");
    stone.setPosition(local({-3, 0.1f, -2.5f}));
    stone.addComponent<grit::SphereCollider>().setRadius(0.07f);
    EXPECT_EQ(stone.addComponent<ThrownStone>().Land(), 2);
    seconds(4);
    for (VigilAI* g : guards) {
        EXPECT_EQ(g->state, State::distracted) << g->object().name();
        EXPECT_LT(g->object().position().z, local({0, 0, 0.5f}).z) << "out of the gate";
    }
    putPlayer(local({0, 0, 9}));
    frames(2);
    EXPECT_TRUE(mission.reached);
    EXPECT_FALSE(mission.spotted);
    EXPECT_TRUE(UIManager::Instance->winStarted());
}

TEST_F(LateStoryLevels, WalkingUpToTheGateInTheGuardsSightFailsTheLedger) {
    play(12);
    StealthMission& mission = *under<StealthMission>().at(0);
    seconds(2);
    putPlayer(local({0, 0, -4}));
    seconds(2);
    EXPECT_TRUE(mission.spotted);
    EXPECT_EQ(log.count("Spotted by GateGuard"), 1);
    seconds(1);
    EXPECT_TRUE(UIManager::Instance->failPanel->activeSelf());
    EXPECT_FALSE(UIManager::Instance->winStarted());
}

}  // namespace
}  // namespace game::test
