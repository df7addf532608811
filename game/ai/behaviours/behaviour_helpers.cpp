#include "game/ai/behaviours/behaviour_helpers.h"

#include <algorithm>
#include <array>
#include <span>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/vigil_ai.h"

namespace game {

void callAgentsToTarget(VigilAI& caller, float radius, uint32_t layers) {
    grit::PhysicsWorld* world = caller.engine().system<grit::PhysicsWorld>();
    if (!world || !(radius > 0)) return;
    std::array<grit::Ref<grit::Collider>, 20> found{};
    const int n = world->overlapSphere(caller.object().position(), radius,
                                       std::span<grit::Ref<grit::Collider>>(found), layers);
    for (int i = 0; i < n; ++i) {
        grit::Collider* c = found[static_cast<size_t>(i)].get();
        if (!c) continue;
        VigilAI* other = c->object().getComponent<VigilAI>();
        if (!other || other == &caller) continue;
        const AIStateBehaviour* a = other->attackStateBehaviour.get();
        const AIStateBehaviour* s = other->coverShooterBehaviour.get();
        if (!(a && a->receivesCalls()) && !(s && s->receivesCalls())) continue;
        // One with a target of its own, or a fresher sighting, knows better.
        if (other->enemyToAttack || other->captureEnemyTimeStamp > caller.captureEnemyTimeStamp)
            continue;
        other->checkEnemyPosition = caller.enemyColPoint;
        other->TurnToAttackState();
    }
}

bool isHostileTag(const VigilAI& ai, const std::string& tag) {
    const auto& tags = ai.vision.hostileTags;
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

float drawIn(grit::Random& random, grit::Vec2 range) {
    return random.range(range.x, range.y);
}

grit::Vec3 directionOrZero(grit::Vec3 d) {
    const float len = d.length();
    return len < 1e-5f ? grit::Vec3{} : d * (1.0f / len);
}

bool isTargetHit(const grit::SceneObject* hit, const grit::SceneObject& t) {
    return hit && hit->isRelatedTo(t);
}

}  // namespace game
