// Noises and the distracted state: who hears a noise (radius, walls, the dead, a fight, the
// priority), the reaction (stand, turn, wait, walk over, look around, go back), a second noise,
// a missing normal behaviour, and the shipped guards carrying the state.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "game/ai/vigil_ai_distraction.h"
#include "tests/game/ai/behaviour_fixture.h"

namespace game::test {
namespace {

using grit::test::kDt;

class DistractionScene : public BehaviourScene {
  protected:
    /// A guard standing at its one patrol point with clips to idle, walk and look around with.
    VigilAI& standingGuard(const char* name, Vec3 feet, float yaw = 0) {
        VigilAI& ai = guard(name, feet, yaw);
        route(ai, {feet});
        ai.waypoints.leftTurnAnimNormal = "TurnLeft";
        ai.waypoints.rightTurnAnimNormal = "TurnRight";
        auto& normal = behaviour<NormalStateBehaviour>(ai);
        normal.idleAnim = {"Idle"};
        normal.moveAnim = "Walk";
        normal.moveSpeed = 2;
        normal.idleTime = {30, 30};
        auto& d = behaviour<DistractedStateBehaviour>(ai);
        d.checkAnim = "Idle";
        d.timeToCheck = 1;
        return ai;
    }
    /// A noise maker with a small solid ball at `at`, reaching `radius` metres.
    VigilAIDistraction& noise(Vec3 at, float radius) {
        grit::SceneObject& o = engine.createObject("Noise");
        o.setPosition(at);
        o.addComponent<grit::SphereCollider>().setRadius(0.1f);
        auto& d = o.addComponent<VigilAIDistraction>();
        d.distractionRadius = radius;
        d.agentLayers = 1u << kEnemyLayer;
        return d;
    }
};

TEST_F(DistractionScene, ReachesOnlyLiveCalmAgentsWithinTheRadiusAndInTheClear) {
    for (bool passThrough : {false, true}) {
        SCOPED_TRACE(passThrough ? "through walls" : "in the clear only");
        grit::SceneObject& wall = box("Wall", {0, 1, 2.5f}, {4, 2, 0.3f}, kWallsLayer);
        const struct {
            const char* name;
            Vec3 feet;
            State before;
            bool distracted;  // in the clear only
            bool throughWalls;
        } agents[] = {
            {"near", {4, 0, 0}, State::normal, true, true},
            {"alert", {-3, 0, -3}, State::alert, true, true},
            {"far", {10, 0, 0}, State::normal, false, false},
            {"behindWall", {0, 0, 5}, State::normal, false, true},
            {"dead", {-4, 0, 0}, State::death, false, false},
            {"fighting", {0, 0, -4}, State::attack, false, false},
        };
        std::vector<VigilAI*> ais;
        for (const auto& a : agents)
            ais.push_back(&standingGuard(a.name, a.feet));
        step(2);
        for (size_t i = 0; i < ais.size(); ++i) {
            if (agents[i].before == State::death)
                ais[i]->Death();
            else
                ais[i]->SetState(agents[i].before);
        }
        step();
        VigilAIDistraction& d = noise({0, 0.3f, 0}, 8);
        d.passThroughColliders = passThrough;
        d.TriggerDistraction();
        step();
        for (size_t i = 0; i < ais.size(); ++i) {
            SCOPED_TRACE(agents[i].name);
            const bool want = passThrough ? agents[i].throughWalls : agents[i].distracted;
            EXPECT_EQ(ais[i]->state, want ? State::distracted : agents[i].before);
            if (want) {
                EXPECT_EQ(ais[i]->previousState, agents[i].before);
                EXPECT_TRUE(behaviour<DistractedStateBehaviour>(*ais[i]).enabled());
            }
        }
        for (VigilAI* a : ais)
            engine.destroy(a->object());
        engine.destroy(d.object());
        engine.destroy(wall);
        step();
    }
}

TEST_F(DistractionScene, OnlyTheAgentOfHighestPriorityWhenAskedTo) {
    std::map<float, VigilAI*> byPriority;
    float x = -3;
    for (float p : {50.0f, 90.0f, 10.0f}) {
        VigilAI& ai = standingGuard(("p" + std::to_string(int(p))).c_str(), {x, 0, 3});
        ai.priorityLevel = p;
        byPriority[p] = &ai;
        x += 3;
    }
    step(2);
    VigilAIDistraction& d = noise({0, 0.3f, 0}, 8);
    d.distractOnlyPrioritizedAgent = true;
    EXPECT_EQ(d.TriggerDistraction(), 1);
    step();
    EXPECT_EQ(byPriority[90]->state, State::distracted);
    EXPECT_EQ(byPriority[50]->state, State::normal);
    EXPECT_EQ(byPriority[10]->state, State::normal);
}

TEST_F(DistractionScene, TurnsToTheNoiseWaitsWalksOverLooksAroundAndGoesBack) {
    const struct {
        const char* name;
        State before;
        bool checkLocation;
        State after;
    } cases[] = {
        {"from normal", State::normal, true, State::normal},
        {"from returning to alert", State::returningToAlert, true, State::alert},
        {"turn only", State::normal, false, State::normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VigilAI& ai = standingGuard(c.name, {0, 0, 0});
        auto& d = behaviour<DistractedStateBehaviour>(ai);
        d.checkLocation = c.checkLocation;
        step(2);
        ai.SetState(c.before);
        step();
        const Vec3 spot{6, 0, 0};  // to the guard's right
        ai.Distract(spot, false);
        ASSERT_EQ(ai.state, State::distracted);
        const Vec3 start = ai.object().position();
        double t = 0, turnedAt = -1, walkedAt = -1, arrivedAt = -1, backAt = -1;
        float closest = 1e9f;
        while (backAt < 0 && t < 20) {
            step();
            t += kDt;
            const Vec3 p = ai.object().position();
            closest = std::min(closest, horizontal(p, spot));
            if (turnedAt < 0) {
                if (d.turned()) {
                    turnedAt = t;
                    EXPECT_GE(grit::dot(ai.object().forward(), Vec3{1, 0, 0}), 0.97f);
                } else if (t < d.timeToReact - kDt) {
                    // Standing first, still facing where it faced.
                    EXPECT_GE(ai.object().forward().z, 0.99f) << t;
                }
            }
            if (walkedAt < 0 && horizontal(p, start) > 0.05f) walkedAt = t;
            if (arrivedAt < 0 && horizontal(p, spot) < 1.0f) arrivedAt = t;
            if (ai.state != State::distracted) backAt = t;
        }
        ASSERT_GT(turnedAt, 0);
        ASSERT_GT(backAt, 0);
        EXPECT_GE(turnedAt, d.timeToReact);
        EXPECT_EQ(ai.state, c.after);
        if (c.checkLocation) {
            ASSERT_GT(walkedAt, 0);
            // It stood for the wait once turned, walked over, then looked around at the spot.
            EXPECT_NEAR(walkedAt - turnedAt, d.timeBeforeMovingToLocation, 3 * kDt);
            ASSERT_GT(arrivedAt, 0);
            EXPECT_NEAR(backAt - arrivedAt, d.timeToCheck, 0.35);
        } else {
            EXPECT_LT(walkedAt, 0);
            EXPECT_NEAR(backAt - turnedAt, d.timeBeforeMovingToLocation, 3 * kDt);
        }
        EXPECT_FALSE(d.turned());  // reset for the next noise
        engine.destroy(ai.object());
        step();
    }
}

TEST_F(DistractionScene, SameNoiseIsIgnoredANewOneRestartsWithoutTheClipAgain) {
    VigilAI& ai = standingGuard("Guard", {0, 0, 0});
    ai.playDistractedAudios = true;
    auto voices = std::make_shared<AudioScriptable>();
    voices->distracted = {grit::AudioClipRef("sounds/alarm.wav")};
    ai.setVoices(voices);
    auto& d = behaviour<DistractedStateBehaviour>(ai);
    step(2);
    ai.Distract({0, 0, 6}, true);
    grit::AudioSource& audio = *ai.agentAudio;
    EXPECT_TRUE(audio.isPlaying());
    audio.stop();
    step(int(1.6 / kDt));  // turned (straight ahead) and walking
    ASSERT_TRUE(d.turned());
    const Vec3 first = ai.endDestination;
    ai.Distract({0, 0, 6}, true);  // the same noise
    EXPECT_TRUE(d.turned());
    EXPECT_EQ(ai.endDestination, first);
    ai.Distract({-6, 0, 0}, true);  // somewhere else: from the top, toward the new point
    EXPECT_FALSE(d.turned());
    EXPECT_NEAR(ai.endDestination.x, -6, 0.3f);
    EXPECT_EQ(ai.state, State::distracted);
    EXPECT_EQ(ai.previousState, State::normal);
    EXPECT_FALSE(audio.isPlaying());
}

TEST_F(DistractionScene, WithoutANormalBehaviourItPlaysNoIdleAndStillGoesBack) {
    VigilAI& ai = agent("Bare", {0, 0, 0}, 0, false);
    grit::SceneObject& o = ai.object();
    o.addComponent<grit::Animator>().controller = "anim/enemy.controller.json";
    using S = AIStateBehaviour::Slot;
    for (S s : {S::Normal, S::Alert, S::Attack, S::Hit})
        o.addComponent<StubBehaviour>().role = s;
    auto& d = o.addComponent<DistractedStateBehaviour>();
    d.timeToCheck = 0.5f;
    grit::LogCapture log;
    step(2);
    EXPECT_EQ(log.count("Distracted State Behaviour tried to get Normal State Behaviour"), 1);
    EXPECT_EQ(log.count("Distracted State Behaviour tried to get Alert State Behaviour"), 1);
    ai.Distract({0, 0, 4}, false);
    for (int f = 0; f < int(10 / kDt) && ai.state == State::distracted; ++f) {
        step();
        EXPECT_NE(ai.animManager.currentState, "Idle");
    }
    EXPECT_EQ(ai.state, State::normal);
}

TEST_F(AiScene, ShippedGuardsCarryTheDistractedStateAndStartWithoutGaps) {
    ground();
    grit::LogCapture log;
    std::vector<grit::SceneObject*> guards;
    float x = -6;
    for (const char* t : {"templates/enemy_grunt_agent.json", "templates/enemy_brute_agent.json",
                          "templates/enemy_gunman_agent.json"}) {
        guards.push_back(content->instantiate(t, Vec3{x, 0, 0}, Quat{}));
        ASSERT_NE(guards.back(), nullptr) << t;
        x += 6;
    }
    bake();
    step(3);
    EXPECT_EQ(log.count("State Behaviour is empty"), 0);
    EXPECT_EQ(log.count("tried to get"), 0);
    for (grit::SceneObject* g : guards) {
        VigilAI* ai = g->getComponent<VigilAI>();
        ASSERT_TRUE(ai->distractedStateBehaviour) << g->name();
        ai->Distract(g->position() + Vec3{0, 0, 4}, true);
        EXPECT_EQ(ai->state, State::distracted) << g->name();
    }
}

}  // namespace
}  // namespace game::test
