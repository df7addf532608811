// The melee agent: noticing, chasing and striking a target.
#include "engine/services/melee_agent.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/math/quat.h"
#include "engine/nav/nav_agent.h"
#include "engine/physics/body.h"
#include "engine/ragdoll/ragdoll.h"
#include "engine/services/map_marker.h"
#include "engine/services/path_follower.h"

namespace grit {

namespace {
// A target that walks this far past the detection radius is given up.
constexpr float kLoseFactor = 1.5f;
// The chase destination is renewed when the target moved this far from it.
constexpr float kRepathDistance = 0.5f;
// At 60 frames a second this is 6 degrees a frame, so a half turn takes half a second.
constexpr float kTurnDegreesPerSecond = 360;
}  // namespace

void MeleeAgent::reflect(TypeBuilder<MeleeAgent>& t) {
    t.field("targetTag", &MeleeAgent::targetTag)
        .field("detectionRadius", &MeleeAgent::detectionRadius)
        .field("maxHealth", &MeleeAgent::maxHealth)
        .field("currentHealth", &MeleeAgent::currentHealth)
        .field("attackRange", &MeleeAgent::attackRange)
        .field("attackInterval", &MeleeAgent::attackInterval)
        .field("strikeDelay", &MeleeAgent::strikeDelay)
        .field("strikeEvent", &MeleeAgent::strikeEvent)
        .field("criticalMultiplier", &MeleeAgent::criticalMultiplier)
        .field("defaultRagdollForce", &MeleeAgent::defaultRagdollForce)
        .field("ragdollImpulseScale", &MeleeAgent::ragdollImpulseScale)
        .field("speedParameter", &MeleeAgent::speedParameter)
        .field("speedParameterScale", &MeleeAgent::speedParameterScale)
        .field("attackState", &MeleeAgent::attackState)
        .field("hitState", &MeleeAgent::hitState)
        .field("deathState", &MeleeAgent::deathState)
        .field("idleState", &MeleeAgent::idleState)
        .field("crossFadeTime", &MeleeAgent::crossFadeTime)
        .field("onDeath", &MeleeAgent::onDeath)
        .method("StandDown", &MeleeAgent::StandDown);
}

void registerServiceTypes(TypeRegistry& types) {
    types.add<MeleeAgent>("MeleeAgent");
    types.add<MapMarker>("MapMarker");
    types.add<PathFollower>("PathFollower");
    registerDrivingServiceTypes(types);
}

// Either reference may stay empty: an agent without navigation or an animator still runs, as each
// use checks first.
void MeleeAgent::onCreated() {
    nav_ = object().getComponent<NavAgent>();
    anim_ = object().getComponentInChildren<Animator>(true);
}

void MeleeAgent::onFirstFrame() {
    // revive() restores this value, which undoes changes scripts make to the radius later. Until
    // it is recorded it is -1, and revive() leaves the radius alone.
    designedDetectionRadius_ = detectionRadius;
    // Stop inside the swing range rather than pushing into the target.
    if (NavAgent* nav = nav_.get())
        nav->stoppingDistance = std::max(nav->stoppingDistance, attackRange * 0.75f);
}

void MeleeAgent::onEnabled() {
    // The first switch-on keeps the designer's values; every later one (a pool bringing the
    // agent back, alive or dead) starts it afresh.
    if (enabledBefore_) revive();
    enabledBefore_ = true;
}

// Undoes what die() and StandDown() left behind, so any new state that either of them changes
// needs resetting here as well.
void MeleeAgent::revive() {
    mode_ = Mode::Idle;
    currentHealth = maxHealth;
    if (designedDetectionRadius_ >= 0) detectionRadius = designedDetectionRadius_;
    standDown_ = false;
    target_.reset();
    provokedDistance_ = 0;
    chasing_ = false;
    swingTime_ = -1;
    deathForce_ = 0;
    strikes_ = 0;
    // The limp state ends before the idle state is played, since a simulated rig holds the
    // animator stopped.
    setLimp(false, {});
    if (NavAgent* nav = nav_.get()) nav->setEnabled(true);
    if (Animator* a = anim_.get(); a && a->isReady()) {
        if (!speedParameter.empty() && a->hasParameter(speedParameter))
            a->setFloat(speedParameter, 0);
        if (!idleState.empty() && a->hasState(0, idleState)) a->play(idleState);
    }
}

// A chase or swing under way is not cut off here: the next onFrame() finds no target and clears
// the path and the swing.
void MeleeAgent::StandDown() {
    standDown_ = true;
    target_.reset();
    provokedDistance_ = 0;
}

// Height is left out, so a target on a floor directly above counts as distance zero.
float MeleeAgent::flatDistance(const SceneObject& t) const {
    Vec3 d = t.position() - object().position();
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// The order matters: death is settled first, then a lost target is dropped and a new one sought,
// and only then does the agent idle, swing or chase. The animator gets its speed last, after the
// path may have changed.
void MeleeAgent::onFrame() {
    if (mode_ == Mode::Dead) return;
    // Health may be set from outside (a script zeroing it): that is a death too.
    if (currentHealth <= 0) {
        die(defaultRagdollForce, nullptr);
        return;
    }
    const float dt = engine().time().deltaTime;
    SceneObject* t = target_.get();
    // A radius of 12 holds a target up to 18 metres. An attacker that struck from 30 metres is
    // held up to 45; without the provoked distance it would be dropped on the next frame.
    const float keep =
        std::max(static_cast<float>(detectionRadius), provokedDistance_) * kLoseFactor;
    if (t && (!t->activeInHierarchy() || flatDistance(*t) > keep)) {
        target_.reset();
        provokedDistance_ = 0;
        t = nullptr;
    }
    if (!t) {
        acquireTarget();
        t = target_.get();
    }
    if (!t) {
        if (chasing_)
            if (NavAgent* nav = nav_.get()) nav->resetPath();
        chasing_ = false;
        swingTime_ = -1;
        mode_ = Mode::Idle;
    } else if (swingTime_ >= 0 || flatDistance(*t) <= attackRange) {
        // A swing once begun is carried on even if the target steps out of range; the range then
        // only decides whether another follows.
        swing(*t, dt, flatDistance(*t) <= attackRange);
    } else {
        chase(*t);
    }
    if (Animator* a = anim_.get();
        a && !speedParameter.empty() && a->hasParameter(speedParameter)) {
        NavAgent* nav = nav_.get();
        const float speed = nav && nav->enabled() ? nav->velocity().length() : 0.0f;
        a->setFloat(speedParameter, speed * speedParameterScale);
    }
}

void MeleeAgent::acquireTarget() {
    if (standDown_) return;
    SceneObject* t = engine().findWithTag(targetTag);
    if (t && flatDistance(*t) <= static_cast<float>(detectionRadius)) target_ = t;
}

void MeleeAgent::chase(SceneObject& t) {
    mode_ = Mode::Chase;
    NavAgent* nav = nav_.get();
    if (!nav || !nav->enabled()) return;
    // Small movements keep the current path, which spares a path request every frame.
    if (!chasing_ || (t.position() - chasedPoint_).length() > kRepathDistance) {
        // The point is recorded only on success, so a refused first destination is tried again on
        // the next frame.
        if (nav->setDestination(t.position())) {
            chasedPoint_ = t.position();
            chasing_ = true;
        }
    }
}

void MeleeAgent::swing(SceneObject& t, float dt, bool inRange) {
    mode_ = Mode::Attack;
    // The path is dropped once on entering the swing, so that the agent stands still while
    // striking.
    if (chasing_) {
        if (NavAgent* nav = nav_.get()) nav->resetPath();
        chasing_ = false;
    }
    if (swingTime_ < 0) {
        swingTime_ = 0;
        struck_ = false;
        playState(attackState);
    } else {
        swingTime_ += dt;
        if (swingTime_ >= attackInterval) {
            // Swings follow back to back while the target stays in range.
            if (!inRange || attackInterval <= 0) {
                swingTime_ = -1;
                return;
            }
            // The overshoot is carried over to keep the rhythm: with an interval of 1.5, a time of
            // 1.52 becomes 0.02 rather than 0.
            swingTime_ -= attackInterval;
            struck_ = false;
            playState(attackState);
        }
    }
    faceTowards(t.position(), dt);
    // The wrap above runs before this test, so strikeDelay has to stay below attackInterval for
    // the blow to land. The flag limits each swing to one blow, and the target's range is not
    // tested again here.
    if (!struck_ && swingTime_ >= strikeDelay) {
        struck_ = true;
        ++strikes_;
        if (!strikeEvent.empty()) sendToObject(object(), strikeEvent);
    }
}

void MeleeAgent::faceTowards(Vec3 point, float dt) {
    Vec3 d = point - object().position();
    d.y = 0;
    // Within a millimetre on the ground plane there is no usable direction to normalize, so the
    // agent keeps its heading.
    if (d.lengthSquared() < 1e-6f) return;
    Quat want = Quat::lookRotation(d.normalized());
    object().setRotation(rotateTowards(object().rotation(), want, kTurnDegreesPerSecond * dt));
}

void MeleeAgent::TakeDamage(int amount, AttackerKind kind, Ref<SceneObject> attacker,
                            int ragdollForce, bool critical) {
    (void)kind;
    if (mode_ == Mode::Dead || amount <= 0) return;
    // Halves round away from zero: 5 points at a multiplier of 1.5 give 7.5, which counts as 8.
    int damage = critical ? static_cast<int>(std::lround(amount * criticalMultiplier)) : amount;
    currentHealth -= damage;
    SceneObject* from = attacker.get();
    // An agent that already has a target keeps it, and damage it deals to itself provokes nothing.
    if (from && !target_ && from != &object()) {
        target_ = from;
        provokedDistance_ = flatDistance(*from);
    }
    if (currentHealth <= 0) {
        die(ragdollForce, from);
        return;
    }
    // A hit during a swing plays no reaction, so the attack animation stays in step with the
    // strike time.
    if (swingTime_ < 0) playState(hitState);
}

// The mode changes first, so damage arriving from a death call returns at once instead of starting
// a second death.
void MeleeAgent::die(int ragdollForce, SceneObject* from) {
    mode_ = Mode::Dead;
    currentHealth = 0;
    deathForce_ = ragdollForce;
    target_.reset();
    swingTime_ = -1;
    chasing_ = false;
    if (NavAgent* nav = nav_.get()) {
        nav->resetPath();
        nav->setEnabled(false);
    }
    // The ragdoll's hand-over point: bodies below the agent go limp here. Characters without
    // bone bodies (today's) fall by the death state's animation alone.
    playState(deathState);
    // The push points away from the attacker, or backwards when there is none. An attacker
    // straight above or below leaves no flat direction, so a fixed one stands in.
    Vec3 away = from ? object().position() - from->position() : object().forward() * -1.0f;
    away.y = 0;
    away = away.lengthSquared() > 1e-6f ? away.normalized() : Vec3{0, 0, -1};
    // A force of 100 at a scale of 0.1 gives 10 newton-seconds along the ground and 3 upwards.
    setLimp(true,
            (away + Vec3{0, 0.3f, 0}) * (static_cast<float>(ragdollForce) * ragdollImpulseScale));
    // The calls run last, so they find the agent already dead, limp and off the navmesh.
    runNamedCalls(onDeath, object());
}

void MeleeAgent::setLimp(bool limp, Vec3 push) {
    // A character with a ragdoll rig goes limp through it (its animator stops); otherwise
    // kinematic bone bodies below the character go dynamic and take the push.
    std::vector<Ragdoll*> rigs;
    object().getComponentsInChildren(rigs, true);
    if (!rigs.empty()) {
        for (Ragdoll* r : rigs) {
            r->setSimulated(limp);
            // The push is meant for each body, so the rig as a whole gets it times its body count:
            // 10 newton-seconds for 12 bodies make 120.
            if (limp) r->addImpulse(push * static_cast<float>(r->bodies().size()));
        }
        // Bodies are left to the rig here; going on would switch and push them a second time.
        return;
    }
    std::vector<Body*> bodies;
    object().getComponentsInChildren(bodies, true);
    for (Body* b : bodies) {
        // The agent's own body is not a bone and keeps its kinematic setting.
        if (&b->object() == &object()) continue;
        b->setKinematic(!limp);
        if (limp) b->addForce(push, ForceMode::Impulse);
    }
}

void MeleeAgent::playState(const std::string& state) {
    Animator* a = anim_.get();
    // A missing animator or state is passed over quietly, so fighting and dying work without
    // animations.
    if (!a || state.empty() || !a->isReady() || !a->hasState(0, state)) return;
    a->crossFade(state, crossFadeTime);
}

}  // namespace grit
