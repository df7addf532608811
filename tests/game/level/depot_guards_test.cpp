// The depot's guards against a player they cannot reach or who is dead, in the shipped scene:
// seen on the kiosk's roof and then lost, they give up the search for the roof and are back on
// alert within seconds; a dead player is neither struck nor watched.
#include <cmath>
#include <string>
#include <vector>

#include "engine/nav/nav_agent.h"
#include "engine/physics/body.h"
#include "game/ai/vigil_ai.h"
#include "game/flow/game_manager.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::Vec3;
using State = VigilAI::State;

class DepotGuards : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        GameManager::ensure(engine).Level_Selected = 5;
        load("GamePlay");
        frames(10);
        player = engine.findFirst<ThirdPersonController>();
        ASSERT_TRUE(player);
        for (VigilAI* a : all<VigilAI>())
            if (a->object().activeInHierarchy()) guards.push_back(a);
        ASSERT_EQ(guards.size(), 4u);
    }
    void putPlayer(Vec3 at) {
        player->object().setPosition(at);
        if (auto* b = player->object().getComponent<grit::Body>()) b->setVelocity({});
    }
    /// Each guard on the ground `distance` from `centre`, facing it, on alert.
    void ringRound(Vec3 centre, float distance) {
        for (size_t i = 0; i < guards.size(); ++i) {
            const float a = 1.5708f * static_cast<float>(i) + 0.4f;
            const Vec3 at{centre.x + distance * std::sin(a), 0, centre.z + distance * std::cos(a)};
            ASSERT_TRUE(guards[i]->object().getComponent<grit::NavAgent>()->warp(at));
            guards[i]->object().lookAt({centre.x, guards[i]->object().position().y, centre.z});
            guards[i]->ChangeState("alert");
        }
    }
    bool allIn(State s) const {
        for (const VigilAI* g : guards)
            if (g->state != s) return false;
        return true;
    }

    ThirdPersonController* player = nullptr;
    std::vector<VigilAI*> guards;
};

TEST_F(DepotGuards, ALostPlayerOnTheKioskRoofIsGivenUpAndTheGuardsGoBackToAlert) {
    const grit::SceneObject* kiosk = engine.findByName("Kiosk");
    ASSERT_TRUE(kiosk);
    const Vec3 roof = kiosk->position() + Vec3{0, kiosk->lossyScale().y * 0.5f + 0.05f, 0};
    putPlayer(roof);
    ringRound(kiosk->position(), 6);
    seconds(2);
    for (const VigilAI* g : guards) {
        EXPECT_EQ(g->state, State::attack) << g->object().name() << " did not see the player";
        EXPECT_EQ(g->enemyToAttack.get(), &player->object()) << g->object().name();
    }
    // Down off the far side and away, out of everyone's sight.
    putPlayer(kiosk->position() + Vec3{0, 0, -60});
    double t = 0;
    while (!allIn(State::alert) && t < 12) {
        seconds(0.25);
        t += 0.25;
    }
    for (const VigilAI* g : guards)
        EXPECT_EQ(g->state, State::alert) << g->object().name() << " still searching after " << t;
    EXPECT_LE(t, 10) << "the guards took too long to give up";
    for (const VigilAI* g : guards)
        EXPECT_FALSE(g->enemyToAttack) << g->object().name();
}

TEST_F(DepotGuards, ADeadPlayerIsNoLongerStruckOrWatched) {
    // The player stands among the guards until a blow lands, then dies.
    const Vec3 spot = guards[0]->object().position();
    putPlayer(spot + Vec3{0, 0, 1.5f});
    ringRound(player->object().position(), 2.5f);
    double t = 0;
    while (player->Health >= 100 && t < 20) {
        seconds(0.25);
        t += 0.25;
    }
    ASSERT_LT(player->Health, 100) << "no blow in 20 s";
    player->Health = 0;
    frames(2);
    ASSERT_TRUE(player->IsDead);
    log.clear();
    seconds(8);
    EXPECT_EQ(log.count("Blow on the player"), 0) << "a guard struck the body";
    EXPECT_EQ(log.count("Damaging::"), 0) << "a guard struck the body";
    for (const VigilAI* g : guards) {
        EXPECT_NE(g->state, State::attack) << g->object().name() << " still attacks the body";
        EXPECT_FALSE(g->enemyToAttack) << g->object().name();
    }
}

}  // namespace
}  // namespace game::test
