/*
 * Stateless steps that the attack behaviours run each frame, plus the call that alerts nearby
 * agents. Timers and counters stay with the caller and come in by reference, so one function
 * serves several agents. The point helpers work from the agent's current position and facing and
 * send their results through the agent's height and navmesh queries; walking there is left to the
 * caller.
 */
#include "game/ai/behaviours/behaviour_helpers.h"

#include <algorithm>
#include <array>
#include <limits>
#include <span>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/behaviours/engagement_settings.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::Vec3;

void callAgentsToTarget(VigilAI& caller, float radius, uint32_t layers) {
    grit::PhysicsWorld* world = caller.engine().system<grit::PhysicsWorld>();
    // Written as a negated comparison so that a NaN radius is turned away along with zero and
    // negative ones.
    if (!world || !(radius > 0)) return;
    // Room for twenty colliders, so one call reaches at most twenty agents.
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
        // Either of the two attack behaviours accepting calls is enough.
        if (!(a && a->receivesCalls()) && !(s && s->receivesCalls())) continue;
        // One with a target of its own, or a fresher sighting, knows better.
        if (other->enemyToAttack || other->captureEnemyTimeStamp > caller.captureEnemyTimeStamp)
            continue;
        // Set before the state change, because a cover shooter without a target heads for this
        // point first.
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
    // Callers test the zero vector to skip a cast that would have no direction.
    return len < 1e-5f ? grit::Vec3{} : d * (1.0f / len);
}

bool isTargetHit(const grit::SceneObject* hit, const grit::SceneObject& t) {
    return hit && hit->isRelatedTo(t);
}

void callForHelpWhenDue(VigilAI& ai, const EngagementSettings& s, float& sinceCall, float dt) {
    if (!s.callOthers || !ai.enemyToAttack) return;
    sinceCall += dt;
    // Time without a target is not counted, and the overshoot is dropped on each call.
    if (sinceCall < s.callOthersTime) return;
    sinceCall = 0;
    callAgentsToTarget(ai, s.callRadius, s.agentLayersToCall);
}

float drawStrafeSeconds(grit::Random& random, grit::Vec2 range) {
    // An infinite length makes the caller's elapsed-time test fail for good, so only an obstacle
    // or another stop ends the strafe.
    return range.x == -1 && range.y == -1 ? std::numeric_limits<float>::infinity()
                                          : drawIn(random, range);
}

float agentHeight(const VigilAI& ai) {
    const grit::NavAgent* agent = ai.navmeshAgent.get();
    return agent ? agent->height : 2.0f;
}

grit::Vec3 backStepPoint(VigilAI& ai, const grit::SceneObject& self, float height) {
    const Vec3 at = self.position();
    const Vec3 backPoint = ai.ValidateYPoint(at + self.forward() * -1.0f * (height - 0.25f));
    return {backPoint.x, at.y, backPoint.z + 0.5f};
}

StrafeStep strafeStep(VigilAI& ai, const grit::SceneObject& self, grit::Vec3 target, float distance,
                      bool right) {
    const Vec3 A = self.position();
    const Vec3 R = self.right();
    const Vec3 c =
        right ? grit::cross(A - target, Vec3::up()) : grit::cross(target - A, Vec3::up());
    // The cross product is as long as the distance, and this takes all but one unit back. Facing a
    // target 10 away, 10 sideways minus 9 leaves a step of 1.
    const Vec3 shift = R * (right ? -(distance - 1) : (distance - 1));
    return {ai.ValidateYPoint(A + Vec3{c.x, 0, c.z + 0.5f} + shift), right ? R : R * -1.0f};
}

bool strafeAheadBlocked(VigilAI& ai, int& elapsed, Vec3 centre, Vec3 side, float radius,
                        float height) {
    // Four calls out of five return here, which spares the navmesh queries.
    if (++elapsed < 5) return false;
    elapsed = 0;
    // With radius 0.5 and height 2 the tested point lies 3 units along the side.
    const Vec3 ahead = ai.ValidateYPoint(centre + side * (2 * radius + height));
    return !ai.IsPointOnNavMesh(ahead, 0.3f) || !ai.IsPathReachable(ahead);
}

}  // namespace game
