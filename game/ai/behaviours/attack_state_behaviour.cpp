/*
 * Runs an agent's fight from frame to frame. onFrame first advances the strike, interval and help
 * timers, then either engages the current target or searches for a lost one and returns to alert.
 * The agent's isAttacking flag is the attack slot: engage picks its distances by it, strike starts
 * a blow under it, and attackTimer gives it back when the blow's time is up. The idle flag links
 * engaging to strafing, since holdPosition sets it and moving or striking clears it, and strafing
 * only goes on while it is set.
 */
#include "game/ai/behaviours/attack_state_behaviour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/attack_slots.h"
#include "game/ai/behaviours/behaviour_helpers.h"
#include "game/ai/target_life.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::SceneObject;
using grit::Vec3;
using State = VigilAI::State;

void AttackStateBehaviour::reflect(grit::TypeBuilder<AttackStateBehaviour>& t) {
    using A = AttackStateBehaviour;
    reflectApproach(t);
    t.field("attacks", &A::attacks)
        .field("attackEvent", &A::attackEvent)
        .field("attackInIntervals", &A::attackInIntervals)
        .field("attackInIntervalsTime", &A::attackInIntervalsTime)
        .field("playAttackIdleAudios", &A::playAttackIdleAudios)
        .field("attackIdleAudiosTime", &A::attackIdleAudiosTime);
    reflectCallsAndBackingAway(t);
    t.field("turnToTarget", &A::turnToTarget)
        .field("turnSensitivity", &A::turnSensitivity)
        .field("useTurnAnims", &A::useTurnAnims)
        .field("strafe", &A::strafe)
        .field("strafeDirection", &A::strafeDirection);
    reflectStrafeMotion(t);
    t.field("onAttackRotate", &A::onAttackRotate)
        .field("onAttackRotateSpeed", &A::onAttackRotateSpeed);
    reflectReturnToAlert(t);
}

// ---- Life cycle ----

void AttackStateBehaviour::onFirstFrame() {
    // The sight range check in validateMoveBackwardsDistance needs the agent, so it is looked up
    // here if nothing has set it yet.
    if (!ai) ai = object().getComponent<VigilAI>();
    // The agent may not have run its own first frame yet: read the navigation agent directly.
    if (const grit::NavAgent* agent = object().getComponent<grit::NavAgent>())
        agentPriority = agent->priority;
    validateMoveBackwardsDistance();
    AIStateBehaviour::onFirstFrame();
}

// Keeps the back-off distance below both the kept distance and the sight range. With
// distanceFromEnemy 10, a setting of 12 first becomes 9.5; a sight range of 8 then brings it down
// to 8 - 3 = 5. A sight range of 3 or less leaves no room for that margin, and the distance
// becomes 0.
void AttackStateBehaviour::validateMoveBackwardsDistance() {
    // Backing off from beyond the kept distance would fight closing in every frame.
    if (moveBackwardsDistance >= distanceFromEnemy)
        moveBackwardsDistance = distanceFromEnemy - 0.5f;
    if (!ai) return;
    const float range = ai->vision.visionDuringAttackState.sightRange;
    if (moveBackwardsDistance < range) return;
    if (range - 3 > 0) {
        moveBackwardsDistance = range - 3;
        grit::log::warning(
            "Move Backwards Distance can't be bigger or equal to Sight Range in Vision During "
            "Attack State.");
    } else {
        moveBackwardsDistance = 0;
        grit::log::warning(
            "Move Backwards Distance can't be bigger or equal to Sight Range in Vision During "
            "Attack State. Has been reset to 0.");
    }
}

void AttackStateBehaviour::resetBehaviour() {
    setAvoidancePriority(agentPriority);
    previousEnemy = nullptr;
    resetAttackIdleAudio();
    // The search and the moves start afresh next time; a running strike and an interval keep
    // going, so the slot is still freed on time.
    returnedToAlert = false;
    _timeToReturnAlert = 0;
    _unreachableSearch = 0;
    targetChangedTag = false;
    turningToTarget = false;
    idle = false;
    stopStrafing();
    isStrafeWait = false;
    _strafeWaitTimer = 0;
    // Starting at the limit makes the next engage test the path at once instead of trusting a
    // reachability result from the last fight.
    checkPathElapsed = checkPathFrames;
}

void AttackStateBehaviour::onFrame() {
    VigilAI* vigil = ai.get();
    if (!vigil) return;
    // The timers run before the target is handled, so a strike that ends in this frame has already
    // given up the slot when engage reads isAttacking.
    attackTimer();
    intervalTimer();
    callForHelp();
    if (!strafe) {
        isStrafing = false;
        isStrafeWait = false;
    }

    if (SceneObject* t = vigil->enemyToAttack.get()) {
        // A turn in place takes over the whole frame: no path test, step or strike happens until
        // holdPosition sees the turn finished.
        if (turningToTarget) {
            holdPosition();
            return;
        }
        engage(*t);
        if (!strafe) return;
        // engage has just settled idle for this frame. If it closed in, struck or backed away,
        // idle is false and the strafe does not go on.
        if (isStrafing && idle) {
            strafeMove(*t, strafeDir);
        } else if (isStrafing) {
            stopStrafing();
        } else {
            strafeWait();
        }
        return;
    }

    stopStrafing();
    // A strike begun before the target was lost plays to its end before the agent starts to
    // search.
    if (startAttackTimer) return;
    if (turningToTarget) {
        holdPosition();
    } else if (!grit::samePoint(vigil->checkEnemyPosition, Vec3::zero())) {
        // The places to look are tried in order: a given check position, where zero means none;
        // then no search at all if the target died or changed its tag; and last the point where
        // the target was last seen.
        goToLocation(vigil->checkEnemyPosition);
    } else if (targetChangedTag) {
        noTarget();
    } else {
        goToLocation(vigil->enemyColPoint);
    }
}

// ---- Timers and the call for help ----

void AttackStateBehaviour::attackTimer() {
    VigilAI& vigil = *ai;
    // Losing the slot from elsewhere, for example when engage finds that the coordinator has
    // callEnemies off, cuts a running strike short here on the next frame.
    if (!vigil.isAttacking) {
        startAttackTimer = false;
        _attackDuration = 0;
        setAvoidancePriority(agentPriority);
        return;
    }
    if (!startAttackTimer) {
        setAvoidancePriority(agentPriority);
        return;
    }
    // Others give way to the one striking.
    setAvoidancePriority(0);
    // Counts the strike chosen by strike(). With an attackDuration of 1 and frames of 0.25 s, the
    // fourth frame reaches the limit and frees the slot.
    _attackDuration += engine().time().deltaTime;
    vigil.RotateTo(onAttackRotate ? vigil.enemyColPoint : targetPosOnAttack, onAttackRotateSpeed);
    if (_attackDuration >= attackDuration) {
        startAttackTimer = false;
        vigil.isAttacking = false;
    }
}

// Counts one random wait that engage has armed, then asks for an attack. The flag is cleared
// first, so engage can draw the next wait once the agent is not attacking.
void AttackStateBehaviour::intervalTimer() {
    if (!startAttackInIntervals) return;
    _intervalAttackTime += engine().time().deltaTime;
    if (_intervalAttackTime < intervalAttackTime) return;
    _intervalAttackTime = 0;
    startAttackInIntervals = false;
    ai->Attack();
}

void AttackStateBehaviour::callForHelp() {
    callForHelpWhenDue(*ai, *this, _callOthers, engine().time().deltaTime);
}

// ---- With a target ----

void AttackStateBehaviour::engage(SceneObject& t) {
    VigilAI& vigil = *ai;
    // Having a target at all restarts both give-up clocks, so the later search gets its full time.
    _timeToReturnAlert = 0;
    _unreachableSearch = 0;
    if (!isHostileTag(vigil, t.tag()) || isDeadTarget(t)) {
        // Given up once vision drops it; a body is not struck in the meantime.
        targetChangedTag = true;
        return;
    }
    targetChangedTag = false;
    returnedToAlert = false;

    // In interval mode a new wait is drawn whenever none is running and the agent is not
    // attacking, so the waits start after the strike, not during it.
    if (attackInIntervals && !startAttackInIntervals && !vigil.isAttacking) {
        enemyManager = &VigilAIEnemyManager::For(t);
        previousEnemy = &t;
        intervalAttackTime = drawIn(engine().random(), attackInIntervalsTime);
        _intervalAttackTime = 0;
        startAttackInIntervals = true;
    } else if (previousEnemy.get() != &t) {
        // previousEnemy limits this to once per change of target. noTarget and resetBehaviour
        // clear it, so the same target met again is signed up again.
        VigilAIEnemyManager& m = VigilAIEnemyManager::For(t);
        m.AddEnemy(vigil);
        enemyManager = &m;
        previousEnemy = &t;
    }

    const float d2 = vigil.distanceToEnemySqrMag;
    // A coordinator that holds its enemies back takes the slot away every frame, whoever granted
    // it.
    if (VigilAIEnemyManager* m = enemyManager.get(); m && !m->callEnemies)
        vigil.isAttacking = false;
    // The back-off distance stays 0 while the agent holds the slot, so it never steps away from a
    // target it is about to strike.
    float nearDist = 0, backDist = 0;
    if (vigil.isAttacking) {
        nearDist = attackDistance;
    } else {
        // Strafing widens the kept distance by 1 so that drifting slightly outward does not break
        // the strafe off. For an unreachable target the limit is the present distance, which makes
        // the agent stand where it is.
        nearDist = targetReachable ? distanceFromEnemy + (isStrafing ? 1.0f : 0.0f)
                                   : vigil.distanceToEnemy;
        backDist = moveBackwards ? moveBackwardsDistance : 0;
    }
    const float near2 = nearDist * nearDist;

    // The path test runs on every third frame, and the frames between reuse its result.
    if (++checkPathElapsed >= checkPathFrames) {
        checkPathElapsed = 0;
        targetReachable = vigil.IsPathReachable(t.position());
    }

    if (targetReachable) {
        // The 0.3 is a margin on the squared distance: with a back-off distance of 2, the agent
        // steps back once d2 is 3.7 or less, at about 1.92 m.
        if (d2 + 0.3f <= backDist * backDist) {
            backAway(t);
        } else if (d2 <= near2) {
            if (vigil.isAttacking)
                strike(t);
            else
                holdPosition();
        } else if (vigil.isAttacking || !idle || d2 - near2 > nearDist + 2) {
            // The wider limit for an idle agent stops it from shuffling at the edge. With nearDist
            // 3, an agent already walking goes on until d2 is 9, while a standing one only sets
            // off again when d2 passes 14, about 3.74 m.
            closeIn(t.position());
        } else {
            holdPosition();
        }
        return;
    }
    if (startAttackTimer) return;
    if (d2 > near2) {
        // The target is out of reach and no path leads to it, so the slot is given up rather than
        // held without a strike.
        vigil.isAttacking = false;
        holdPosition();
    } else if (vigil.isAttacking) {
        strike(t);
    } else {
        holdPosition();
    }
}

void AttackStateBehaviour::closeIn(Vec3 p) {
    // A running strike keeps the agent in place; a walk here would replace the attack animation.
    if (startAttackTimer) return;
    ai->MoveTo(p, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0);
    idle = false;
    isStrafing = false;
}

// Stands still facing the target. A turn is spread over many frames: turningToTarget stays set
// until TurnTo reports that it is done, and onFrame comes straight back here meanwhile.
void AttackStateBehaviour::holdPosition() {
    VigilAI& vigil = *ai;
    idle = true;
    attackIdleAudio();
    if (turnToTarget) {
        const Vec3 self = object().position();
        // Taken at the agent's own height, so a target above or below does not affect the angle.
        const Vec3 p{vigil.enemyColPoint.x, self.y, vigil.enemyColPoint.z};
        if (turningToTarget) {
            const Waypoints& w = vigil.waypoints;
            if (!vigil.TurnTo(p, w.leftTurnAnimAlert, w.rightTurnAnimAlert, w.turningAnimT, 7))
                return;
            turningToTarget = false;
        }
        // This is the cosine of the angle to the target. With a sensitivity of 0.7, a target 60
        // degrees off (0.5) starts a turn, while one 30 degrees off (0.87) does not.
        if (grit::dot(directionOrZero(p - self), object().forward()) <= turnSensitivity) {
            turningToTarget = true;
            return;
        }
    }
    if (strafe)
        triggerStrafe();
    else
        vigil.animManager.Play(idleAnim, idleMoveT, false);
}

// Looks at up to eight hits, in the order the physics world gives them, and takes the first that
// is not this character or a child of it. The character's own colliders use up places among the
// eight. A zero direction counts as hitting nothing.
bool AttackStateBehaviour::castPastSelf(Vec3 origin, Vec3 dir, float length, uint32_t mask,
                                        SceneObject*& hitObject) const {
    hitObject = nullptr;
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world || dir.lengthSquared() < 1e-10f) return false;
    std::array<grit::RaycastHit, 8> hits{};
    const int n = world->raycastAll(origin, dir, length, std::span<grit::RaycastHit>(hits), mask);
    for (int i = 0; i < n; ++i) {
        SceneObject* h = hits[static_cast<size_t>(i)].object.get();
        if (!h || h == &object() || h->isChildOf(object())) continue;
        hitObject = h;
        return true;
    }
    return false;
}

void AttackStateBehaviour::strike(SceneObject& t) {
    VigilAI& vigil = *ai;
    // With no attacks to choose from the slot goes straight back, or the agent would hold it
    // without ever striking.
    if (attacks.empty()) {
        vigil.isAttacking = false;
        return;
    }
    if (startAttackTimer) return;

    const Vec3 centre = object().position() + vigil.centerPosition;
    SceneObject* blocker = nullptr;
    // Something unrelated stands between the agent and the target. The slot is kept, so the strike
    // is tried again on later frames; a ray that hits nothing counts as a clear line.
    if (castPastSelf(centre, directionOrZero(vigil.enemyColPoint - centre), 1e30f,
                     layersCheckOnAttacking | vigil.vision.hostileAndAlertLayers, blocker) &&
        !blocker->isRelatedTo(t)) {
        holdPosition();
        return;
    }

    // The upper bound is not drawn: three attacks give an index from 0 to 2.
    const Attacks& a =
        attacks[static_cast<size_t>(engine().random().range(0, static_cast<int>(attacks.size())))];
    vigil.animManager.Play(a.attackAnim, a.animT, false);
    attackDuration = a.attackDuration;
    const bool useAudio = a.useAudio;
    const int audioIndex = a.audioIndex;
    // A receiver may edit this component's fields: nothing of `a` is read after the calls.
    grit::runNamedCalls(attackEvent, object());
    if (useAudio && !vigil.IsAudioScriptableEmpty())
        vigil.PlayAudio(vigil.voices()->GetAudio(AudioScriptable::AudioType::Attacks, audioIndex));
    // Where the target stands now. Without onAttackRotate, attackTimer keeps turning the agent to
    // this point even if the target steps aside.
    targetPosOnAttack = t.position();
    idle = false;
    // Hands the strike over to attackTimer, which counts it from the next frame and releases the
    // slot at the end.
    startAttackTimer = true;
    _attackDuration = 0;
}

uint32_t AttackStateBehaviour::alertObstacleMask() {
    // The agent fills its references in its own first frame, maybe after ours: look again
    // until it has.
    if (!alertStateBehaviour && ai) alertStateBehaviour = ai->alertStateBehaviour;
    const AIStateBehaviour* alert = alertStateBehaviour.get();
    // Until the alert behaviour is known, a mask of 0 adds no layers to the test in backAway.
    return alert ? alert->obstacleMask() : 0u;
}

// Steps back only when the way is free: nothing close behind, and a point there that lies on the
// navmesh and can be reached. Otherwise the agent holds its position.
void AttackStateBehaviour::backAway(SceneObject& t) {
    VigilAI& vigil = *ai;
    const float height = agentHeight(vigil);
    const float radius = vigil.agentRadius();
    const Vec3 back = object().forward() * -1.0f;
    const Vec3 centre = object().position() + vigil.centerPosition;
    const Vec3 tested = backStepPoint(vigil, object(), height);
    const uint32_t mask = vigil.vision.layersToDetect | alertObstacleMask() | agentLayersToCall;

    SceneObject* hit = nullptr;
    // Only the space right behind matters here: with a radius of 0.5 the ray is 1.3 long.
    if (castPastSelf(centre, back, 2 * radius + 0.3f, mask, hit)) {
        holdPosition();
        return;
    }
    if (!vigil.IsPointOnNavMesh(tested, 0.3f) || !vigil.IsPathReachable(tested)) {
        holdPosition();
        return;
    }
    if (isStrafing) {
        const Vec3 further{tested.x, tested.y, tested.z + moveBackwardsDistance * 0.5f};
        if (castPastSelf(centre, back, moveBackwardsDistance / 1.5f + radius, mask, hit) ||
            !vigil.IsPathReachable(further)) {
            holdPosition();
            return;
        }
    }
    // Turning is done here towards the target, and MoveTo gets a turn speed of 0. Otherwise the
    // agent would turn towards the point it is backing to.
    vigil.RotateTo(t.position(), turnSpeed);
    vigil.MoveTo(tested, moveBackwardsSpeed, 0, moveBackwardsAnim, moveBackwardsAnimT, "backwards",
                 0);
    idle = false;
    // A step back ends the strafe and any wait before one; the next holdPosition draws new times.
    isStrafing = false;
    isStrafeWait = false;
}

// ---- Strafing ----

void AttackStateBehaviour::triggerStrafe() {
    // holdPosition calls this every frame. Without the guard the wait would be drawn afresh and
    // restarted each time, and the strafe would never begin.
    if (isStrafeWait || isStrafing) return;
    grit::Random& random = engine().random();
    switch (strafeDirection) {
        case StrafeDirection::Left:
            strafeDir = 0;
            break;
        case StrafeDirection::Right:
            strafeDir = 1;
            break;
        case StrafeDirection::LeftAndRight:
            // Gives 0 or 1, as the upper bound is left out.
            strafeDir = random.range(0, 2);
            break;
    }
    _strafeTime = drawStrafeSeconds(random, strafeTime);
    _strafeWaitTime = drawIn(random, strafeWaitTime);
    _strafeWaitTimer = 0;
    // A strafe begins with its wait; strafeWait sets isStrafing once that time has passed.
    isStrafeWait = true;
}

void AttackStateBehaviour::strafeWait() {
    // The agent has moved or struck since the wait began, so the wait is dropped instead of
    // leading into a strafe.
    if (!idle) {
        isStrafeWait = false;
        _strafeWaitTimer = 0;
    }
    if (!isStrafeWait) return;
    // holdPosition leaves the idle clip out when strafing is on, so it is played here during the
    // wait.
    ai->animManager.Play(idleAnim, idleMoveT, false);
    _strafeWaitTimer += engine().time().deltaTime;
    if (_strafeWaitTimer < _strafeWaitTime) return;
    _strafeWaitTimer = 0;
    isStrafeWait = false;
    isStrafing = true;
    strafeCheckPathElapsed = 0;
}

// Takes one sideways step if three tests find it free: the path ahead, a sphere swept along the
// step, and the view of the target from the side. Each test runs only if the ones before it found
// nothing.
void AttackStateBehaviour::strafeMove(SceneObject& t, int side) {
    VigilAI& vigil = *ai;
    const float height = agentHeight(vigil);
    const float radius = vigil.agentRadius();
    const bool right = side == 1;
    const Vec3 T = t.position();
    const auto [sidePoint, S] = strafeStep(vigil, object(), T, vigil.distanceToEnemy, right);
    const Vec3 centre = object().position() + vigil.centerPosition;
    const uint32_t mask = strafeLayersToAvoid | vigil.vision.hostileAndAlertLayers;
    auto blocks = [&](const SceneObject* h) {
        return h && h != &t && !h->isChildOf(t) && h != &object() && !h->isChildOf(object());
    };

    bool blocked = strafeAheadBlocked(vigil, strafeCheckPathElapsed, centre, S, radius, height);
    if (!blocked) blocked = sweepBlocked(centre, S, 2 * radius + height * 0.5f, mask, t);
    if (!blocked) {
        // The view is tested from one unit to the side, towards the strafe, so a strafe that would
        // put cover between agent and target counts as blocked before it gets there.
        const Vec3 eye =
            object().transformPoint(vigil.centerPosition + Vec3{right ? 1.0f : -1.0f, 0, 0});
        SceneObject* h = nullptr;
        if (castPastSelf(eye, directionOrZero(vigil.enemyColPoint - eye), 1e30f, mask, h))
            blocked = blocks(h);
    }

    if (blocked) {
        if (strafeDirection == StrafeDirection::LeftAndRight) {
            // Switches sides, 0 to 1 or 1 to 0. isStrafing stays set, so the other side is tried
            // on the next frame without a new wait.
            strafeDir = 1 - strafeDir;
            vigil.animManager.Play(idleAnim, idleMoveT, false);
        } else {
            stopStrafing();
        }
        return;
    }
    isStrafing = true;
    // The agent keeps facing the target while it moves sideways, hence the turn speed of 0 in
    // MoveTo.
    vigil.RotateTo(T, 20);
    vigil.MoveTo(sidePoint, strafeSpeed, 0, right ? rightStrafeAnim : leftStrafeAnim, strafeAnimT,
                 right ? "right" : "left", 0);
    // Blocked frames return above without counting, so _strafeTime measures movement, and
    // switching sides does not restart it.
    _strafingTimer += engine().time().deltaTime;
    if (_strafingTimer >= _strafeTime) stopStrafing();
}

float AttackStateBehaviour::ownReach() {
    ownColliders.clear();
    object().getComponentsInChildren(ownColliders);
    const Vec3 p = object().position();
    float reach = 0;
    for (const grit::Collider* c : ownColliders) {
        // Triggers and colliders that are not live do not count towards the body's size.
        if (c->isTrigger() || !c->isLive()) continue;
        const grit::ColliderBounds b = c->bounds();
        const float dx = std::abs(b.center.x - p.x), dz = std::abs(b.center.z - p.z);
        // Adds the collider's distance from the position to its half diagonal, so the result never
        // falls short of the box's farthest corner. A centre 0.2 away with extents of 0.3 and 0.4
        // gives 0.2 + 0.5 = 0.7.
        reach = std::max(reach, std::hypot(dx, dz) + std::hypot(b.extents.x, b.extents.z));
    }
    return reach;
}

bool AttackStateBehaviour::sweepBlocked(Vec3 centre, Vec3 dir, float length, uint32_t mask,
                                        const SceneObject& t) {
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world) return false;
    auto blocks = [&](const SceneObject* h) {
        return h && h != &t && !h->isChildOf(t) && h != &object() && !h->isChildOf(object());
    };
    constexpr float kRadius = 0.3f;
    // A sweep that starts inside the character's own body pays a penetration solve against it
    // every frame. Start where the sphere has left the body, and test the stretch before that
    // with an overlap there (shapes overlapping a sweep's start are not hits).
    const float clear = ownReach() + kRadius + 0.01f;
    Vec3 start = centre;
    // With a reach of 0.5, clear is 0.81: a length of 2 is swept from 0.81 onwards for the
    // remaining 1.19. If the body reaches past the whole length, the sweep runs from the centre
    // instead.
    if (clear < length) {
        start = centre + dir * clear;
        length -= clear;
        std::array<grit::Ref<grit::Collider>, 8> near{};
        const int n =
            world->overlapSphere(start, kRadius, std::span<grit::Ref<grit::Collider>>(near), mask);
        for (int i = 0; i < n; ++i)
            if (grit::Collider* c = near[static_cast<size_t>(i)].get(); c && blocks(&c->object()))
                return true;
    }
    grit::RaycastHit hit;
    return world->sphereCast(start, kRadius, dir, length, hit, mask) && blocks(hit.object.get());
}

void AttackStateBehaviour::stopStrafing() {
    isStrafing = false;
    // The next strafe starts its time from zero, however this one ended.
    _strafingTimer = 0;
}

// ---- Without a target ----

void AttackStateBehaviour::goToLocation(Vec3 p) {
    VigilAI& vigil = *ai;
    // Once the agent has arrived, every further frame goes to noTarget, which counts the wait
    // there.
    if (vigil.MoveTo(p, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0)) {
        noTarget();
        return;
    }
    // No path leads there, so the walk never arrives: after a short while the search ends as if
    // it had, rather than holding the agent in attack with no target for good.
    if (!vigil.isPathReachable) {
        _unreachableSearch += engine().time().deltaTime;
        if (_unreachableSearch >= kUnreachableSearchSeconds) {
            noTarget();
            return;
        }
        vigil.animManager.Play(idleAnim, idleMoveT, false);
    } else {
        // Only an unbroken stretch without a path counts: 1.5 s blocked and then a frame with a
        // path start the two seconds again.
        _unreachableSearch = 0;
    }
    idle = false;
}

// Runs every frame while the agent waits with no target. It leaves the coordinator's list, counts
// timeToReturnAlert and then goes to alert; engage zeroes that count if a target turns up first.
void AttackStateBehaviour::noTarget() {
    VigilAI& vigil = *ai;
    if (!returnedToAlert) vigil.SetState(State::returningToAlert);
    turningToTarget = false;
    // Set after the state change, so it holds even if that change resets this behaviour. It keeps
    // later frames from asking for returningToAlert again.
    returnedToAlert = true;
    vigil.animManager.Play(returningToAlertAnim.empty() ? idleAnim : returningToAlertAnim,
                           returningToAlertAnimT, false);
    idle = true;
    if (VigilAIEnemyManager* m = enemyManager.get()) {
        // Forgotten so that engage signs the agent up again if the same target comes back.
        previousEnemy = nullptr;
        m->RemoveEnemy(vigil);
        // Out of the list the coordinator no longer sees the flag: a slot kept here would come
        // back with the agent as a second attacker.
        vigil.isAttacking = false;
    }
    _timeToReturnAlert += engine().time().deltaTime;
    if (_timeToReturnAlert >= timeToReturnAlert) {
        _timeToReturnAlert = 0;
        vigil.SetState(State::alert);
    }
}

// ---- Attack-idle voice ----

void AttackStateBehaviour::attackIdleAudio() {
    // Works in a cycle: draw a random pause, count it down, play a clip, wait for the source to
    // fall silent, then start over. The pause therefore counts from the end of a clip, and only on
    // frames when the agent holds its position.
    VigilAI& vigil = *ai;
    if (!playAttackIdleAudios || !vigil.voices()) return;
    if (attackIdlePlayed) {
        const grit::AudioSource* src = vigil.agentAudio.get();
        if (!src || !src->isPlaying()) resetAttackIdleAudio();
        return;
    }
    // A negative interval means none has been drawn yet, so each pause is drawn once and not every
    // frame.
    if (attackIdleInterval < 0)
        attackIdleInterval = drawIn(engine().random(), attackIdleAudiosTime);
    attackIdleTimer += engine().time().deltaTime;
    if (attackIdleTimer < attackIdleInterval) return;
    if (vigil.PlayAudio(
            vigil.voices()->GetAudio(AudioScriptable::AudioType::AttackIdle, engine().random())))
        attackIdlePlayed = true;
    else
        resetAttackIdleAudio();
}

void AttackStateBehaviour::resetAttackIdleAudio() {
    attackIdleTimer = 0;
    attackIdleInterval = -1;
    attackIdlePlayed = false;
}

// agentPriority, read from the navigation agent on the first frame, is the value returned to after
// each strike. Without an agent or its navigation agent this does nothing.
void AttackStateBehaviour::setAvoidancePriority(int p) {
    if (!ai) return;
    if (grit::NavAgent* agent = ai->navmeshAgent.get()) agent->priority = p;
}

}  // namespace game
