#pragma once
// Agents wearing the real patrol, reaction and distraction behaviours (attack and cover stay
// stubs), with a solid capsule on the enemy layer and the enemy animation controller.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/ai/behaviours/alert_state_behaviour.h"
#include "game/ai/behaviours/alert_tag_behaviour.h"
#include "game/ai/behaviours/distracted_state_behaviour.h"
#include "game/ai/behaviours/hit_state_behaviour.h"
#include "game/ai/behaviours/normal_state_behaviour.h"
#include "game/ai/behaviours/surprised_state_behaviour.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {

inline float horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class BehaviourScene : public AiScene {
  protected:
    void SetUp() override {
        AiScene::SetUp();
        ground();
        bake();
    }

    /// An agent in `normal` (or `alert`) carrying every behaviour of this group.
    VigilAI& guard(const char* name, Vec3 feet, float yaw = 0, bool alert = false) {
        VigilAI& ai = agent(name, feet, yaw, false);
        ai.useNormalStateOnAwake = !alert;
        ai.useAlertStateOnAwake = alert;
        grit::SceneObject& o = ai.object();
        auto& c = o.addComponent<grit::CapsuleCollider>();
        c.setRadius(0.3f);
        c.setHeight(1.8f);
        c.setCenter({0, 0.9f, 0});
        o.addComponent<grit::Body>().setKinematic(true);
        o.addComponent<grit::Animator>().controller = "anim/enemy.controller.json";
        o.addComponent<NormalStateBehaviour>();
        o.addComponent<AlertStateBehaviour>();
        o.addComponent<SurprisedStateBehaviour>();
        o.addComponent<HitStateBehaviour>();
        o.addComponent<DistractedStateBehaviour>();
        using S = AIStateBehaviour::Slot;
        for (S s : {S::Attack, S::GoingToCover})
            o.addComponent<StubBehaviour>().role = s;
        return ai;
    }
    template <class B>
    B& behaviour(VigilAI& ai) {
        return *ai.object().getComponent<B>();
    }
    /// Route through `points` with no facing turns.
    static void route(VigilAI& ai, std::vector<Vec3> points, bool loop = true) {
        ai.waypoints.randomize = false;
        ai.waypoints.loop = loop;
        ai.waypoints.waypointsRotation.assign(points.size(), {0, 0});
        ai.waypoints.waypoints = std::move(points);
    }
    grit::Animator& animator(VigilAI& ai) { return *ai.object().getComponent<grit::Animator>(); }
};

}  // namespace game::test
