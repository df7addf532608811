/*
 * Runs a shooter's fight frame by frame: it counts down to the next attack, then picks by distance
 * and sight between closing in, backing away, shooting and leaving for cover. The agent's
 * isAttacking flag is the attack slot; a burst runs while it is held, and the burst's end gives it
 * back, which lets the countdown start again. Strafing is a small cycle of its own, wait then
 * move, advanced from inside the shooting or stance step. Losing the target drops all of this and
 * leads through a search to the alert state. The going-to-cover behaviour shares the timers and
 * the engagement step, so these must work while this component is off.
 */
#include "game/ai/behaviours/cover_shooter_behaviour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/behaviour_helpers.h"
#include "game/ai/behaviours/going_to_cover_behaviour.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::SceneObject;
using grit::Vec3;
using State = VigilAI::State;

namespace {

const Vec3 kLift{0, kFeetCastLift, 0};

}  // namespace

void CoverShooterBehaviour::reflect(grit::TypeBuilder<CoverShooterBehaviour>& t) {
    using C = CoverShooterBehaviour;
    reflectApproach(t);
    t.field("shootingAnim", &C::shootingAnim)
        .field("shootingAnimT", &C::shootingAnimT)
        .field("attackEvent", &C::attackEvent)
        .field("attackEvery", &C::attackEvery)
        .field("singleShotDuration", &C::singleShotDuration)
        .field("delayBetweenEachShot", &C::delayBetweenEachShot)
        .field("totalAttackTime", &C::totalAttackTime)
        .field("firstSightDecision", &C::firstSightDecision)
        .field("coverBlownDecision", &C::coverBlownDecision)
        .field("attackEnemyCover", &C::attackEnemyCover);
    reflectCallsAndBackingAway(t);
    t.field("moveBackwardsAttack", &C::moveBackwardsAttack).field("strafe", &C::strafe);
    reflectStrafeMotion(t);
    reflectReturnToAlert(t);
}

// ---- Life cycle ----

GoingToCoverBehaviour* CoverShooterBehaviour::goingToCover() {
    // The agent's own slot comes first, then a component on the same object. A failed search is
    // not remembered, so a behaviour added later is still found.
    if (!goingToCover_) {
        if (ai)
            goingToCover_ = dynamic_cast<GoingToCoverBehaviour*>(ai->goingToCoverBehaviour.get());
        if (!goingToCover_) goingToCover_ = object().getComponent<GoingToCoverBehaviour>();
    }
    return goingToCover_.get();
}

uint32_t CoverShooterBehaviour::coverLayers() {
    const GoingToCoverBehaviour* g = goingToCover();
    // Zero adds nothing to the masks it is combined with, so without a going-to-cover behaviour
    // cover plays no part in the sight tests.
    return g ? g->coverLayers : 0u;
}

void CoverShooterBehaviour::resetBehaviour() {
    // The attack timer and the first-sight mark live on: the going-to-cover state runs this
    // behaviour's timer while it is off, and a sighting lasts until the target is lost.
    endBurst();
    stopStrafe();
    isStrafeWait = false;
    _strafeWaitTimer = 0;
    abortStrafe = false;
    isMovingBackwards = false;
    targetChangedTag = false;
    _timeToReturnAlert = 0;
    // engage() counts before it compares, so from zero the next reachability test falls on the
    // fifth step.
    checkPathElapsed = 0;
}

void CoverShooterBehaviour::onFrame() {
    VigilAI* vigil = ai.get();
    if (!vigil) return;
    callForHelp();
    // Runs before the target is read, so whatever Attack() changes is already seen by engage() in
    // the same frame.
    attackTimer();
    if (SceneObject* t = vigil->enemyToAttack.get()) {
        engage(*t, false);
        return;
    }
    loseTarget();
}

bool CoverShooterBehaviour::coin() {
    return engine().random().range(0, 2) == 0;
}

// ---- Timers and the call for help ----

void CoverShooterBehaviour::callForHelp() {
    callForHelpWhenDue(*ai, *this, _callOthers, engine().time().deltaTime);
}

void CoverShooterBehaviour::resetAttackTimer() {
    startTimeUntilAttack = false;
    _timeUntilAttack = 0;
}

void CoverShooterBehaviour::attackTimer() {
    VigilAI& vigil = *ai;
    SceneObject* t = vigil.enemyToAttack.get();
    // Holding the slot keeps the countdown cleared, so the pause between attacks is measured from
    // the end of a burst, not from its start.
    if (!t || vigil.isAttacking) {
        resetAttackTimer();
        return;
    }
    // Returns without a reset: the countdown freezes and goes on from the same value once slots
    // are handed out again.
    if (const VigilAIEnemyManager* m = t->getComponent<VigilAIEnemyManager>(); m && !m->callEnemies)
        return;
    if (!startTimeUntilAttack) {
        // Drawn once per countdown. With the default range of 3 to 5, a draw of 4 leads to an
        // attack on the first frame where the elapsed time reaches 4 seconds.
        timeUntilAttack = drawIn(engine().random(), attackEvery);
        _timeUntilAttack = 0;
        startTimeUntilAttack = true;
    }
    _timeUntilAttack += engine().time().deltaTime;
    if (_timeUntilAttack < timeUntilAttack) return;
    // Cleared before Attack(), so if no slot comes of it a new wait is drawn instead of a retry on
    // the next frame.
    resetAttackTimer();
    // Chosen once per timed attack and kept for the whole burst, so the aim does not flip between
    // shots. firstSight() also calls Attack() but leaves the earlier choice in place.
    shouldAttackCover = attackEnemyCover == AttackEnemyCover::AlwaysAttackCover ||
                        (attackEnemyCover == AttackEnemyCover::Randomize && coin());
    vigil.Attack();
}

// ---- Sight ----

bool CoverShooterBehaviour::SeenFromPoint(Vec3 point, const SceneObject& t) {
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world) return false;
    // Both ends are raised by the same lift, so a sweep between two characters on level ground
    // runs clear of the floor.
    const Vec3 from = point + kLift;
    const Vec3 dir = directionOrZero(t.position() + kLift - from);
    // The two points coincide, so there is nothing in between and no direction to sweep.
    if (dir.lengthSquared() == 0) return true;
    grit::RaycastHit hit;
    // The first thing met must be the target. Cover layers are in the mask, so cover standing in
    // between hides it.
    return world->sphereCast(from, 0.2f, dir, 1e30f, hit,
                             ai->vision.hostileAndAlertLayers | coverLayers()) &&
           isTargetHit(hit.object.get(), t);
}

bool CoverShooterBehaviour::CanSeeTarget(SceneObject& t, bool holdingSlot) {
    VigilAI& vigil = *ai;
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world) return false;
    const Vision& v = vigil.vision;
    // With the slot held, cover and the attack-check layers can block the view, since a shot has
    // to pass. Without it only the vision layers count, so a target behind cover may still be
    // noticed.
    const uint32_t mask = holdingSlot ? layersCheckOnAttacking | v.layersToDetect |
                                            v.hostileAndAlertLayers | coverLayers()
                                      : v.layersToDetect | v.hostileAndAlertLayers;
    const Vec3 from = object().position() + kLift;
    const Vec3 dir = directionOrZero(t.position() + kLift - from);
    if (dir.lengthSquared() == 0) return true;
    grit::RaycastHit hit;
    if (!world->sphereCast(from, vigil.agentRadius() * 0.5f, dir, 1e30f, hit, mask)) return false;
    const SceneObject* h = hit.object.get();
    if (!h) return false;
    // Meeting its own body or a parent does not count as blocked. hitPoint keeps its former value
    // on this path, as it does when the two positions coincide.
    if (h == &object() || object().isChildOf(*h)) return true;
    bool seen = isTargetHit(h, t);
    if (shouldAttackCover) {
        SceneObject* cover = EnemyCover(t);
        // Refreshed on each test that reaches this point; strafeMove() reads it later to tell the
        // target's cover from an obstacle.
        enemyCover = cover;
        // A hit on a parent of the cover counts as well, since the collider met may sit higher up
        // than the object found.
        seen = seen || (cover && (h == cover || cover->isChildOf(*h)));
    }
    if (seen) hitPoint = hit.point;
    return seen;
}

SceneObject* CoverShooterBehaviour::EnemyCover(SceneObject& t) {
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world) return nullptr;
    // The target's collider is looked up once per target.
    if (targetOfCollider_.get() != &t) {
        // The collider is remembered even when there is none, so a target without one is not
        // searched again on every test.
        targetOfCollider_ = &t;
        targetCollider_ = t.getComponent<grit::Collider>();
    }
    const grit::Collider* tc = targetCollider_.get();
    if (!tc) return nullptr;
    const grit::ColliderBounds b = tc->bounds();
    // Grows with the target's footprint: half-extents of 0.5 on both axes give 2 * 1 + 0.3 = 2.3.
    const float radius = 2 * (b.extents.x + b.extents.z) + 0.3f;
    std::array<grit::Ref<grit::Collider>, 5> found{};
    const int n = world->overlapSphere(t.position(), radius,
                                       std::span<grit::Ref<grit::Collider>>(found), coverLayers());
    SceneObject* best = nullptr;
    SceneObject* first = nullptr;
    float bestDot = -1;
    const Vec3 self = object().position();
    const Vec3 forward = object().forward();
    for (int i = 0; i < n; ++i) {
        grit::Collider* c = found[static_cast<size_t>(i)].get();
        if (!c) continue;
        SceneObject& o = c->object();
        if (!first) first = &o;
        // Scores a candidate by how closely it lies along this agent's facing: 1 is straight
        // ahead, 0 is to the side.
        const float d = grit::dot(directionOrZero(o.position() - self), forward);
        if (d > bestDot) {
            bestDot = d;
            best = &o;
        }
    }
    // The comparison is strict and starts at -1, so candidates directly behind may all fail it;
    // the first one found then stands in.
    if (!best) best = first;
    const GoingToCoverBehaviour* g = goingToCover();
    // The agent's own last cover is refused outright and no second best is tried, so it does not
    // shoot at what it hid behind.
    if (best && g && best == g->lastCover()) return nullptr;
    return best;
}

// ---- With a target ----

void CoverShooterBehaviour::engage(SceneObject& t, bool foundNoCoverPass) {
    VigilAI& vigil = *ai;
    // Having a target again cancels the wait that giveUp() counts toward the alert state.
    _timeToReturnAlert = 0;
    if (GoingToCoverBehaviour* g = goingToCover()) g->ReleaseCover();
    if (!isHostileTag(vigil, t.tag())) {
        // Given up once vision drops it.
        targetChangedTag = true;
        return;
    }
    targetChangedTag = false;
    VigilAIEnemyManager& m = VigilAIEnemyManager::For(t);
    enemyManager = &m;

    float nearDist = distanceFromEnemy, backDist = moveBackwards ? moveBackwardsDistance : 0;
    if (!m.callEnemies) {
        // A coordinator that hands out no slots takes back one already held, so the burst check
        // below ends any burst as well.
        vigil.isAttacking = false;
    } else if (vigil.isAttacking) {
        nearDist = attackDistance;
        backDist = moveBackwards && moveBackwardsAttack ? moveBackwardsDistance : 0;
    } else if (isStrafing) {
        // One unit of slack while strafing: with the default distance of 10, drifting out to 10.5
        // does not break off the strafe to close in.
        nearDist += 1;
    }
    // A lost slot drops the burst.
    if (!vigil.isAttacking && burstRunning_) endBurst();
    // Read after the slot may have been taken away above, and used for the rest of the step so
    // that its branches agree.
    const bool holding = vigil.isAttacking;
    const float d2 = vigil.distanceToEnemySqrMag;
    const float near2 = nearDist * nearDist;

    if (++checkPathElapsed >= checkPathFrames) {
        checkPathElapsed = 0;
        // An unreachable target matters only when it is too far off. Within range the agent can
        // still fight from where it stands, so the step goes on.
        if (!vigil.IsPathReachable(t.position()) && d2 > near2) {
            vigil.isAttacking = false;
            abortStrafe = true;
            firstSight();
            return;
        }
        abortStrafe = false;
    }

    // Squared distances are compared throughout. With backing away off, the limit is 0 and this
    // branch is left to a distance of exactly zero.
    if (d2 <= backDist * backDist) {
        if (!CanSeeTarget(t, holding)) {
            closeIn(t);
            return;
        }
        isMovingBackwards = false;
        // Steps back only if the target would still be in view from there, so that retreating does
        // not cost the agent its shot.
        if (SeenFromPoint(object().position() - object().forward() * vigil.centerPosition.y, t))
            backAway(t);
        if (holding)
            shoot(t, isMovingBackwards);
        else
            firstSight();
        return;
    }
    if (d2 > near2) {
        closeIn(t);
        return;
    }
    if (!holding) {
        // The cover search has just failed, so going through firstSight() could send the agent
        // straight back to it. It holds its ground instead.
        if (foundNoCoverPass) {
            abortStrafe = false;
            holdStance(t);
        } else {
            firstSight();
        }
        return;
    }
    if (CanSeeTarget(t, true))
        shoot(t, false);
    else
        closeIn(t);
}

void CoverShooterBehaviour::firstSight() {
    VigilAI& vigil = *ai;
    // The choice between attack and cover is made once per sighting; from then on cover is taken
    // until the target is lost. Between attacks this is what sends the shooter back to cover.
    if (sawEnemyOnce) {
        vigil.SetState(State::goingToCover);
        return;
    }
    sawEnemyOnce = true;
    vigil.animManager.Play(idleAnim, idleMoveT, false);
    const bool attack = firstSightDecision == FirstSightDecision::AlwaysAttack ||
                        (firstSightDecision == FirstSightDecision::Randomize && coin());
    if (attack)
        vigil.Attack();
    else
        vigil.SetState(State::goingToCover);
}

void CoverShooterBehaviour::closeIn(SceneObject& t) {
    isMovingBackwards = false;
    // A running burst keeps the agent from walking off. Burst time advances only in shoot(), so
    // the burst pauses here instead of running out.
    if (burstRunning_) return;
    ai->MoveTo(t.position(), moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0);
    isStrafing = false;
}

void CoverShooterBehaviour::holdStance(SceneObject& t) {
    isMovingBackwards = false;
    if (!strafe) {
        ai->RotateTo(t.position(), 7);
        ai->animManager.Play(idleAnim, idleMoveT, false);
        return;
    }
    if (!enabled() || (!isStrafeWait && !isStrafing)) strafeSteps(t);
}

// ---- Shooting ----

void CoverShooterBehaviour::shoot(SceneObject& t, bool backing) {
    VigilAI& vigil = *ai;
    const float dt = engine().time().deltaTime;
    if (!shootAnimTriggered) {
        // Starts the gun-raising time afresh for each burst, as endBurst() clears the mark.
        shootAnimTriggered = true;
        _shootPose = 0;
    }
    // Raise the gun before the first shot.
    if (!isStrafing && _shootPose < shootingAnimT + 0.15f) {
        _shootPose += dt;
        if (!backing) vigil.animManager.Play(shootingAnim, shootingAnimT, false);
        vigil.RotateTo(t.position(), 7);
        return;
    }
    if (strafe && !backing) strafeSteps(t);
    if (!burstRunning_) {
        burstRunning_ = true;
        burstLength = drawIn(engine().random(), totalAttackTime);
        _burstTime = 0;
        // Starts at the full delay, so the first shot leaves in the same frame the burst begins.
        _shotDelay = delayBetweenEachShot;
        singleShotPass = false;
    }
    vigil.RotateTo(vigil.enemyColPoint, 7);
    _burstTime += dt;
    // Shot time and delay run one after the other, not together: a duration of 0.1 and a delay of
    // 0.2 put shots about 0.3 seconds apart, rounded up to whole frames.
    if (singleShotPass) {
        _singleShot += dt;
        if (_singleShot >= singleShotDuration) singleShotPass = false;
    } else {
        _shotDelay += dt;
    }
    if (!singleShotPass && _shotDelay >= delayBetweenEachShot) fireShot(backing);
    if (_burstTime >= burstLength) {
        // Gives the slot back, which lets attackTimer() draw the next wait.
        vigil.isAttacking = false;
        endBurst();
    }
}

void CoverShooterBehaviour::fireShot(bool backing) {
    // The shot's state is settled before the calls go out, so a receiver sees this shot as already
    // under way.
    singleShotPass = true;
    _singleShot = 0;
    _shotDelay = 0;
    ++shotsFired_;
    if (!isStrafing && !backing) ai->animManager.Play(shootingAnim, shootingAnimT, true);
    // A receiver may edit this component: nothing is read after the calls.
    grit::runNamedCalls(attackEvent, object());
}

// The shot delay and burst length are left alone because shoot() sets both when the next burst
// starts. Safe to call with no burst running.
void CoverShooterBehaviour::endBurst() {
    burstRunning_ = false;
    singleShotPass = false;
    shootAnimTriggered = false;
    _shootPose = 0;
    _burstTime = 0;
    _singleShot = 0;
}

// ---- Backing away ----

void CoverShooterBehaviour::backAway(SceneObject& t) {
    VigilAI& vigil = *ai;
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world) return;
    const float height = agentHeight(vigil);
    const float radius = vigil.agentRadius();
    const Vec3 back = object().forward() * -1.0f;
    const Vec3 centre = object().position() + vigil.centerPosition;
    const AIStateBehaviour* alert = vigil.alertStateBehaviour.get();
    const uint32_t mask =
        vigil.vision.layersToDetect | (alert ? alert->obstacleMask() : 0u) | agentLayersToCall;
    // A ray straight back from the body centre; hits on the agent's own parts do not count as an
    // obstacle.
    auto blockedBehind = [&](float length) {
        grit::RaycastHit hit;
        return world->raycast(centre, back, length, hit, mask) && hit.object &&
               !hit.object->isRelatedTo(object());
    };
    // The near test: a radius of 0.5 checks 1.3 units behind. Each early return leaves
    // isMovingBackwards false, which tells engage() that no step was made.
    if (blockedBehind(2 * radius + 0.3f)) return;
    const Vec3 tested = backStepPoint(vigil, object(), height);
    if (!vigil.IsPointOnNavMesh(tested, 0.3f) || !vigil.IsPathReachable(tested)) return;
    // Breaking off a strafe asks for more room than a plain step. A distance of 3 and a radius of
    // 0.5 need 2.5 units clear, plus a reachable point further on.
    if (isStrafing) {
        const Vec3 further{tested.x, tested.y, tested.z + moveBackwardsDistance * 0.5f};
        if (blockedBehind(moveBackwardsDistance / 1.5f + radius) || !vigil.IsPathReachable(further))
            return;
    }
    vigil.RotateTo(t.position(), turnSpeed);
    // The turn speed passed is zero, leaving the facing to RotateTo() above, so the agent walks
    // backwards with its front to the target.
    vigil.MoveTo(tested, moveBackwardsSpeed, 0, moveBackwardsAnim, moveBackwardsAnimT, "backwards",
                 0);
    isMovingBackwards = true;
    isStrafing = false;
    isStrafeWait = false;
}

// ---- Strafing ----

void CoverShooterBehaviour::strafeSteps(SceneObject& t) {
    // With neither phase running a new strafe is drawn. It begins with its wait, so a finished or
    // blocked strafe is followed by a pause.
    if (!isStrafeWait && !isStrafing) triggerStrafe();
    // Set while the target is unreachable. The timers stand still here, so the strafe resumes
    // where it left off.
    if (abortStrafe) {
        // Idle is held back during a shot so that it does not replace the shooting animation.
        if (!singleShotPass) ai->animManager.Play(idleAnim, idleMoveT, false);
        return;
    }
    if (isStrafeWait)
        strafeWait();
    else if (isStrafing)
        strafeMove(t, strafeDir);
}

void CoverShooterBehaviour::triggerStrafe() {
    grit::Random& random = engine().random();
    _strafeTime = drawStrafeSeconds(random, strafeTime);
    _strafeWaitTime = drawIn(random, strafeWaitTime);
    // After a blocked strafe the other side is taken, 1 - 1 = 0 turning right into left; otherwise
    // the side is random. The mark is used up here, so it turns one strafe only.
    strafeDir = lastStrafeBlocked ? 1 - strafeDir : random.range(0, 2);
    lastStrafeBlocked = false;
    _strafeWaitTimer = 0;
    isStrafeWait = true;
}

void CoverShooterBehaviour::strafeWait() {
    if (!singleShotPass) ai->animManager.Play(idleAnim, idleMoveT, false);
    _strafeWaitTimer += engine().time().deltaTime;
    if (_strafeWaitTimer < _strafeWaitTime) return;
    _strafeWaitTimer = 0;
    isStrafeWait = false;
    isStrafing = true;
    // Puts the first navmesh test on the fifth moving step of this strafe.
    strafeCheckPathElapsed = 0;
}

void CoverShooterBehaviour::stopStrafe() {
    isStrafing = false;
    _strafingTimer = 0;
}

void CoverShooterBehaviour::strafeMove(SceneObject& t, int side) {
    VigilAI& vigil = *ai;
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    if (!world) return;
    const float height = agentHeight(vigil);
    const float radius = vigil.agentRadius();
    // Clears both phases, so the next strafeSteps() draws a new strafe. The argument decides
    // whether that one must change sides.
    auto halt = [&](bool blocked) {
        stopStrafe();
        isStrafeWait = false;
        _strafeWaitTimer = 0;
        lastStrafeBlocked = blocked;
    };
    const Vec3 A = object().position();
    // Standing off the navmesh says nothing about the side taken, so the next side stays random.
    if (!vigil.IsPointOnNavMesh(vigil.ValidateYPoint(A), radius)) {
        halt(false);
        return;
    }
    const bool right = side == 1;
    // The target is brought to the agent's own height, so distance and side are measured on the
    // ground plane: offsets of 3 and 4 give 5 whatever the height difference.
    const Vec3 T{t.position().x, A.y, t.position().z};
    const float D = std::hypot(T.x - A.x, T.z - A.z);
    const auto [sidePoint, S] = strafeStep(vigil, object(), T, D, right);
    const Vec3 centre = A + vigil.centerPosition;
    const Vision& v = vigil.vision;
    const uint32_t mask = strafeLayersToAvoid | v.hostileAndAlertLayers | v.layersToDetect;
    auto self = [&](const SceneObject* h) { return h && h->isRelatedTo(object()); };

    bool blocked = strafeAheadBlocked(vigil, strafeCheckPathElapsed, centre, S, radius, height);
    grit::RaycastHit hit;
    // The navmesh does not show bodies in the way, so a sphere is swept along the side as well.
    if (!blocked && world->sphereCast(centre, 0.3f, S, 2 * radius + height * 0.5f, hit, mask))
        blocked = !self(hit.object.get());
    if (!blocked) {
        // Looks from one unit to the strafing side, so the view is tested before the agent gets
        // there and it stops short of losing its line of fire.
        const Vec3 eye =
            object().transformPoint(vigil.centerPosition + Vec3{right ? 1.0f : -1.0f, 0, 0});
        const Vec3 dir = directionOrZero(vigil.enemyColPoint - eye);
        if (dir.lengthSquared() > 0 && world->raycast(eye, dir, 1e30f, hit, mask)) {
            const SceneObject* h = hit.object.get();
            const SceneObject* cover = shouldAttackCover ? enemyCover.get() : nullptr;
            // The target's cover is let through only while this burst shoots at it; otherwise it
            // blocks like any other object.
            blocked = h && !self(h) && !isTargetHit(h, t) && h != cover;
        }
    }
    if (blocked) {
        halt(true);
        return;
    }
    isStrafing = true;
    vigil.RotateTo(T, 20);
    vigil.MoveTo(sidePoint, strafeSpeed, 0, right ? rightStrafeAnim : leftStrafeAnim, strafeAnimT,
                 right ? "right" : "left", 0);
    _strafingTimer += engine().time().deltaTime;
    // This end is not a blocked one, so the next side is drawn at random. An infinite strafe time
    // never gets here.
    if (_strafingTimer >= _strafeTime) halt(false);
}

// ---- Without a target ----

void CoverShooterBehaviour::loseTarget() {
    VigilAI& vigil = *ai;
    // The slot is given up first, so nothing goes on shooting at a target that is gone.
    vigil.isAttacking = false;
    endBurst();
    stopStrafe();
    isStrafeWait = false;
    _strafeWaitTimer = 0;
    // Cleared before the search, which sets it again. Giving up directly leaves it clear, so the
    // next target gets a fresh first-sight decision.
    sawEnemyOnce = false;
    if (GoingToCoverBehaviour* g = goingToCover()) g->ReleaseCover();
    // The order is a priority: a reported position, where the zero vector means none, then a
    // target that stopped being hostile, then the last known point if it can be reached.
    if (!grit::samePoint(vigil.checkEnemyPosition, Vec3::zero())) {
        goToLocation(vigil.checkEnemyPosition);
    } else if (targetChangedTag) {
        giveUp();
    } else if (vigil.isPathReachable) {
        goToLocation(vigil.enemyColPoint);
    } else {
        giveUp();
    }
}

void CoverShooterBehaviour::goToLocation(Vec3 p) {
    VigilAI& vigil = *ai;
    // A target met on the way goes straight to taking cover.
    sawEnemyOnce = true;
    // Called again every frame without a target; once it reports arrival, the frames that follow
    // count toward the alert state.
    const bool arrived = vigil.MoveTo(p, moveSpeed, turnSpeed, moveAnim, idleMoveT, "front", 0);
    // A point that cannot be reached ends the search too: walking toward it would never end.
    if (arrived || !vigil.isPathReachable) giveUp();
}

void CoverShooterBehaviour::giveUp() {
    VigilAI& vigil = *ai;
    // This runs on every frame of the wait, so the state is entered once and not set again each
    // time.
    if (vigil.state != State::returningToAlert) vigil.SetState(State::returningToAlert);
    vigil.animManager.Play(returningToAlertAnim.empty() ? idleAnim : returningToAlertAnim,
                           returningToAlertAnimT, false);
    if (VigilAIEnemyManager* m = enemyManager.get()) m->RemoveEnemy(vigil);
    _callOthers = 0;
    endBurst();
    resetAttackTimer();
    // Adds up over frames; engage() sets it back to zero if a target turns up before the wait is
    // over.
    _timeToReturnAlert += engine().time().deltaTime;
    if (_timeToReturnAlert >= timeToReturnAlert) {
        _timeToReturnAlert = 0;
        vigil.SetState(State::alert);
    }
}

}  // namespace game
