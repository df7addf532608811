// What the agent notices: the vision pulse with cones and line of sight, alert-tagged objects,
// close contact, and targets handed over by other scripts.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/target_life.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::SceneObject;
using grit::Vec3;
using State = VigilAI::State;

namespace {

bool hasTag(const std::vector<std::string>& tags, const std::string& tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Angle between two directions in degrees, from 0 to 180; (0,0,1) and (1,0,1) give 45. The inputs
// need not be normalised.
float unsignedAngle(Vec3 a, Vec3 b) {
    const float denom = std::sqrt(a.lengthSquared() * b.lengthSquared());
    // A vector of almost no length has no direction, so the angle counts as 0, which passes as
    // straight ahead in the cone test.
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine just past 1, where acos returns NaN; the clamp prevents that.
    const float c = std::clamp(grit::dot(a, b) / denom, -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}

}  // namespace

// ---- Vision settings ----

int Vision::GetAlertTagIndex(const std::string& alertTag) const {
    // The first matching entry wins. Blank entries are skipped, so an object with an empty tag
    // never matches one that CheckHostileAndAlertItemEqual has cleared.
    for (size_t i = 0; i < alertTags.size(); ++i)
        if (!alertTags[i].alertTag.empty() && alertTags[i].alertTag == alertTag)
            return static_cast<int>(i);
    return -1;
}

void Vision::DisableAllAlertBehaviours() {
    for (AlertTags& a : alertTags)
        if (AIStateBehaviour* b = a.behaviourScript.get()) b->setEnabled(false);
}

void Vision::CheckHostileAndAlertItemEqual(bool dialogue) {
    (void)dialogue;
    // A tag listed as both hostile and alert stays hostile only. The alert entry is blanked rather
    // than erased, so the indices of the other entries hold.
    for (const std::string& h : hostileTags) {
        if (h.empty()) continue;
        for (AlertTags& a : alertTags)
            if (a.alertTag == h) a.alertTag.clear();
    }
}

// ---- Cones ----

VisionCone VigilAI::currentCone() const {
    switch (state) {
        case State::normal:
            return vision.visionDuringNormalState;
        case State::attack:
        case State::goingToCover:
            return vision.visionDuringAttackState;
        case State::alert:
        case State::sawAlertTag:
        case State::returningToAlert:
            return vision.visionDuringAlertState;
        // These interruptions have no cone of their own and borrow that of the state before them.
        case State::surprised:
        case State::distracted:
        case State::hit:
            return {PreviousStateVAngle(), PreviousStateVRange()};
        // Zero range makes VisionCheck skip the overlap query altogether.
        case State::death:
            return {0, 0};
    }
    return {0, 0};
}

float VigilAI::PreviousStateVAngle() const {
    switch (previousState) {
        case State::normal:
            return vision.visionDuringNormalState.coneAngle;
        case State::alert:
            return vision.visionDuringAlertState.coneAngle;
        case State::attack:
            return vision.visionDuringAttackState.coneAngle;
        default:
            return 0;
    }
}

// Must cover the same states as PreviousStateVAngle, since currentCone pairs the two results into
// one cone.
float VigilAI::PreviousStateVRange() const {
    switch (previousState) {
        case State::normal:
            return vision.visionDuringNormalState.sightRange;
        case State::alert:
            return vision.visionDuringAlertState.sightRange;
        case State::attack:
            return vision.visionDuringAttackState.sightRange;
        default:
            return 0;
    }
}

Vec3 VigilAI::center() const {
    // The offset is added along world axes; the agent's rotation does not turn it.
    return object().position() + centerPosition;
}

SceneObject& VigilAI::eye() const {
    return visionT ? *visionT.get() : object();
}

grit::PhysicsWorld* VigilAI::physics() const {
    return engine().system<grit::PhysicsWorld>();
}

// ---- The vision pulse ----

bool VigilAI::lineOfSight(SceneObject& target, grit::PhysicsWorld& world, Vec3 centre,
                          uint32_t mask) {
    // Counts the target's live colliders (n) and those with at least one visible aim point (k),
    // then compares the two. The scratch list is a member shared between calls, so it has to be
    // emptied first.
    colliderScratch_.clear();
    target.getComponentsInChildren(colliderScratch_);
    int n = 0, k = 0;
    for (grit::Collider* c : colliderScratch_) {
        if (!c->isLive()) continue;
        ++n;
        SceneObject& owner = c->object();
        const grit::ColliderBounds b = c->bounds();
        // Aim points are the middle and two upper corners of the bounds, each pulled onto the
        // collider's surface. Trying the corners lets a target show over low cover that hides its
        // middle.
        const Vec3 aims[3] = {c->closestPoint(b.center), c->closestPoint(b.max()),
                              c->closestPoint({b.center.x - b.extents.x, b.center.y + b.extents.y,
                                               b.center.z + b.extents.z})};
        for (const Vec3& aim : aims) {
            const Vec3 d = aim - centre;
            // A direction this short cannot be normalised reliably, so the case is settled before
            // the raycast.
            if (d.lengthSquared() < 1e-12f) {
                ++k;  // the eye is on the collider itself
                break;
            }
            grit::RaycastHit hit;
            // A ray that meets nothing ends the tries for this collider, while one stopped by an
            // unrelated object moves on to the next aim point.
            if (!world.raycast(centre, d.normalized(), 1e30f, hit, mask)) break;
            SceneObject* h = hit.object.get();
            if (h && owner.isRelatedTo(*h)) {
                ++k;
                break;
            }
        }
    }
    if (n == 0) return false;
    // With one or two colliders, one visible is enough. From three up, half must be visible,
    // rounded down: 2 of 5, or 3 of 6.
    return n < 3 ? k >= 1 : k >= n / 2;
}

void VigilAI::VisionCheck() {
    if (state == State::death) return;
    // Counts calls, not seconds: from 0 with a pulseRate of 5, five calls only count and the sixth
    // looks.
    if (visionCheckElapsed < vision.pulseRate) {
        ++visionCheckElapsed;
        return;
    }
    visionCheckElapsed = 0;
    grit::PhysicsWorld* world = physics();
    if (!world) return;

    const VisionCone cone = currentCone();
    const Vec3 position = object().position();
    const Vec3 centre = center();
    // The result buffer is kept between pulses and holds 20 colliders, the most one pulse can
    // consider.
    if (visionColl.size() != 20) visionColl.assign(20, {});
    const int found = cone.sightRange > 0
                          ? world->overlapSphere(position, cone.sightRange,
                                                 std::span<grit::Ref<grit::Collider>>(visionColl),
                                                 vision.hostileAndAlertLayers)
                          : 0;

    struct Candidate {
        SceneObject* object = nullptr;
        grit::Collider* collider = nullptr;
        float distanceSq = 0;
    };
    std::array<Candidate, 5> candidates{};
    size_t count = 0;
    const SceneObject& eyeObject = eye();
    const Vec3 forward = eyeObject.forward();
    // An upper limit only, compared with the height of the target's origin; targets far below
    // still pass.
    const float maxHeight =
        centerPosition.y + eyeObject.position().y + vision.sightLevel + vision.maxSightLevel;
    const bool coverOnly =
        coverShooterMode && (state == State::attack || state == State::goingToCover);
    // While fighting in cover shooter mode, only the hostile and alert layers stop the rays, so
    // cover on other layers does not hide a target.
    const uint32_t rayMask = coverOnly ? vision.hostileAndAlertLayers
                                       : (vision.layersToDetect | vision.hostileAndAlertLayers);

    for (int i = 0; i < found; ++i) {
        grit::Collider* c = visionColl[static_cast<size_t>(i)].get();
        if (!c) continue;
        SceneObject& o = c->object();
        if (&o == &object() || o.isChildOf(object())) continue;  // never itself
        const int alert = vision.GetAlertTagIndex(o.tag());
        // Alert objects are noticed by range alone, before the cone, height and line of sight
        // tests. SawAlertTag may retag the object, so the hostile test below reads its new tag.
        if (alert >= 0) SawAlertTag(o, alert);
        if (count > 4) break;
        if (!hasTag(vision.hostileTags, o.tag()) || isDeadTarget(o)) continue;
        // coneAngle is the full width: 90 accepts targets up to 45 degrees to either side of the
        // eye's forward.
        if (unsignedAngle(forward, o.position() - centre) > cone.coneAngle * 0.5f) continue;
        if (o.position().y > maxHeight) continue;
        // An object with several colliders turns up several times, and its children may turn up
        // too. Dropping repeats here saves the raycasts and keeps the five places for different
        // targets.
        bool duplicate = false;
        for (size_t j = 0; j < count; ++j)
            if (candidates[j].object == &o || o.isChildOf(*candidates[j].object)) duplicate = true;
        if (duplicate) continue;
        if (!lineOfSight(o, *world, centre, rayMask)) continue;
        if (count <= 4) candidates[count++] = {&o, c, (o.position() - position).lengthSquared()};
    }

    // Nothing visible drops the current target, but leaves the state alone.
    if (count == 0) {
        enemyToAttack = nullptr;
        return;
    }
    // A hit agent can lose its target above, but takes no new one until the hit state ends.
    if (state == State::hit) return;

    // Nearest first, ties in scan order (an insertion sort of the few: no scratch buffer).
    for (size_t i = 1; i < count; ++i)
        for (size_t j = i; j > 0 && candidates[j].distanceSq < candidates[j - 1].distanceSq; --j)
            std::swap(candidates[j], candidates[j - 1]);
    const Candidate& best = candidates[0];
    enemyToAttack = best.object;
    enemyColPoint = best.collider->closestPoint(best.collider->bounds().center);
    // Clears the navigation point that SetEnemy may have stored, now that the target is seen
    // directly.
    checkEnemyPosition = Vec3{};
    captureEnemyTimeStamp = static_cast<float>(engine().time().time);
    distanceToEnemySqrMag = best.distanceSq;
    distanceToEnemy = std::sqrt(best.distanceSq);

    // An agent already engaged only has its target data refreshed; entering the state again is
    // avoided.
    if (state == State::attack || state == State::goingToCover || state == State::surprised) return;
    // Only an agent that was calm, or distracted from calm, can be surprised; one already on alert
    // attacks at once.
    if (state == State::normal || (state == State::distracted && previousState == State::normal)) {
        Surprised();
    } else {
        SetState(State::attack);
    }
}

void VigilAI::SawAlertTag(SceneObject& alertObj, int index) {
    if (index < 0 || static_cast<size_t>(index) >= vision.alertTags.size()) return;
    const Vision::AlertTags& entry = vision.alertTags[static_cast<size_t>(index)];
    // The name must be saved before setTag replaces it. The new tag keeps later pulses from
    // reacting to the same object, unless the fallback is itself an alert tag.
    sawAlertTagName = alertObj.tag();
    sawAlertTagPos = ValidateYPoint(alertObj.position());
    const std::string newTag = entry.fallBackTag.empty() ? "Untagged" : entry.fallBackTag;
    if (!entry.behaviourScript)
        grit::log::info("Alert Tag: " + alertObj.name() +
                        " behaviour is empty so nothing will be enabled.");
    alertObj.setTag(newTag);
    SetState(State::sawAlertTag);
}

void VigilAI::Surprised() {
    if (state == State::hit) return;
    if (useSurprisedState) {
        // Without a current target the stored position stays, which may be the one
        // CheckSurroundingForTarget has just written.
        if (SceneObject* t = enemyToAttack.get()) enemyPosOnSurprised = t->position();
        SetState(State::surprised);
    } else if (state != State::attack && state != State::goingToCover &&
               state != State::surprised) {
        SetState(State::attack);
    }
}

// Changes the state only; no target is chosen here.
void VigilAI::TurnToAttackState() {
    // A corpse or a switched-off agent is never called to arms.
    if (!canBeCalled()) return;
    if (state == State::attack || state == State::goingToCover || state == State::surprised ||
        state == State::hit)
        return;
    SetState(State::attack);
}

// ---- Close contact ----

SceneObject* VigilAI::CheckSurroundingForTarget() {
    if (state == State::attack || state == State::goingToCover || state == State::surprised)
        return nullptr;
    ++checkSurroundingElapsed;
    // Every fifth call does the query; the four before it just count.
    if (checkSurroundingElapsed <= 4) return nullptr;
    checkSurroundingElapsed = 0;
    grit::PhysicsWorld* world = physics();
    if (!world) return nullptr;
    std::array<grit::Ref<grit::Collider>, 10> near{};
    const int found = world->overlapSphere(center(), enemyContactRadius,
                                           std::span<grit::Ref<grit::Collider>>(near),
                                           vision.hostileAndAlertLayers);
    // No cone, height or line of sight applies, so a hostile touching the agent's back is noticed.
    // The first match in scan order is returned, not the nearest.
    for (int i = 0; i < found; ++i) {
        grit::Collider* c = near[static_cast<size_t>(i)].get();
        if (!c) continue;
        SceneObject& o = c->object();
        if (&o == &object() || o.isChildOf(object())) continue;
        if (hasTag(vision.hostileTags, o.tag()) && !isDeadTarget(o)) {
            enemyPosOnSurprised = o.position();
            return &o;
        }
    }
    return nullptr;
}

void VigilAI::SurroundingsCheck() {
    // Contact matters only while there is no target; once one is held, the sphere query is not
    // made.
    if (!checkEnemyContact || enemyToAttack || state == State::hit || state == State::death) return;
    SceneObject* o = CheckSurroundingForTarget();
    if (!o) return;
    if (state == State::normal) {
        // The target is set before Surprised, which reads its position, and without attacking, so
        // that the surprise can come first.
        SetEnemy(o, false);
        Surprised();
    } else if (state == State::distracted && previousState == State::normal) {
        Surprised();
    } else {
        SetEnemy(o, true);
    }
}

// ---- Targets from outside ----

void VigilAI::SetEnemy(grit::Ref<SceneObject> enemy, bool turnStateToAttack) {
    if (state == State::death || !enabled()) return;
    SceneObject* e = enemy.get();
    if (SceneObject* current = enemyToAttack.get(); current && e) {
        // A held target is not replaced by another, unless the new one is the same object or a
        // parent of it.
        if (current != e && !current->isChildOf(*e)) return;
    }
    if (!e) {
        ChangeState("alert");
        return;
    }
    if (IsPathReachable(e->position())) {
        checkEnemyPosition = e->position();
    } else {
        Vec3 point;
        // The search radius is the distance to the target: for one 12 units away, a walkable point
        // within 12 units of it will do. If there is none, the agent goes on alert and
        // enemyToAttack is unchanged.
        if (ClosestNavMeshPoint(e->position(), grit::distance(object().position(), e->position()),
                                point)) {
            checkEnemyPosition = point;
        } else {
            ChangeState("alert");
            return;
        }
    }
    enemyToAttack = e;
    // The object's origin stands in until a vision pulse supplies a point on the collider.
    enemyColPoint = e->position();
    if (turnStateToAttack) SetState(State::attack);
}

}  // namespace game
