// The body component: mass, drag, freezes and forces, kept while it is out of the world and
// handed to Bullet once it is in.
#include "engine/physics/body.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace grit {

using physics_detail::bt;
using physics_detail::vec;

namespace {
// Keeps a rigid body's settings and passes velocities and forces to Bullet. While the body has no
// btRigidBody, velocities and forces collect in pending members; once it has one, they act on it
// directly and wake it. Setters that need a rebuild store their value and go through propsChanged
// to the PhysicsWorld. The force methods reduce their mode to two flags and meet in applyPending.
// Vectors that are not finite are refused with a warning.
PhysicsWorld* worldOf(const Component& c) {
    return c.engine().system<PhysicsWorld>();
}

bool finiteOrWarn(const Body& b, Vec3 v, const char* what) {
    // Callers return on false, so a NaN or infinity never reaches a stored member or the
    // simulation through them.
    if (v.isFinite()) return true;
    log::warning(std::string("Body on '") + b.object().path() + "': non-finite " + what +
                 " ignored");
    return false;
}
}  // namespace

Body::~Body() {
    // A body without state_ has nothing to take out of the world, and the world itself may already
    // be gone, hence the second test.
    if (state_)
        if (PhysicsWorld* w = worldOf(*this)) w->bodyRemoved(*this);
}

void Body::onEnabled() {
    if (PhysicsWorld* w = worldOf(*this)) w->bodyChanged(*this);
}

void Body::onDisabled() {
    if (PhysicsWorld* w = worldOf(*this)) w->bodyRemoved(*this);
}

void Body::propsChanged() {
    // A body that is not live needs no rebuild: the fields are already stored, and onEnabled
    // announces the body to the world later.
    if (!isLive()) return;
    if (PhysicsWorld* w = worldOf(*this)) w->bodyChanged(*this);
}

void Body::setMass(float kg) {
    mass_ = kg;  // clamped, with the warning, when the body is built
    propsChanged();
}

void Body::setDrag(float d) {
    // Negative, NaN and infinite values all become 0. No propsChanged call follows, so changing
    // drag does not rebuild the body.
    drag_ = std::isfinite(d) ? std::max(0.0f, d) : 0.0f;
}

void Body::setAngularDrag(float d) {
    angularDrag_ = std::isfinite(d) ? std::max(0.0f, d) : 0.0f;
}

void Body::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    btRigidBody* rb = state_ ? state_->rb.get() : nullptr;
    // The choice is already stored, so a body outside the world or a kinematic one needs nothing
    // more here.
    if (!rb || isKinematic_) return;
    // Toggled in place: a rebuild would drop Bullet's cached contacts.
    if (on) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // While the flag is set, Bullet does not give the body world gravity, so the current value
        // has to be handed over when the flag is cleared.
        if (PhysicsWorld* w = worldOf(*this)) rb->setGravity(bt(w->gravity()));
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The flag only blocks later gravity updates; the acceleration already held by the body
        // has to be zeroed as well.
        rb->setGravity(btVector3(0, 0, 0));
    }
    // Bullet does not integrate a sleeping body, so without this it would keep resting after its
    // gravity changed.
    rb->activate(true);
}

void Body::setKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    propsChanged();
}

void Body::setCenterOfMass(Vec3 local) {
    if (!finiteOrWarn(*this, local, "centre of mass")) return;
    centerOfMass_ = local;
    propsChanged();
}

void Body::setContinuousCollision(bool on) {
    if (continuous_ == on) return;
    continuous_ = on;
    propsChanged();
}

void Body::setCastMotion(bool on) {
    if (castMotion_ == on) return;
    castMotion_ = on;
    propsChanged();
}

void Body::moveTo(Vec3 worldPosition) {
    if (!finiteOrWarn(*this, worldPosition, "position")) return;
    // Only the first move records the start, before the position changes. Moving from 0 to 1 and
    // then to 3 leaves moveFrom_ at 0, so the whole path is covered, until moveFromSet_ is
    // cleared.
    if (castMotion_ && !moveFromSet_) {
        moveFrom_ = object().position();
        moveFromSet_ = true;
    }
    object().setPosition(worldPosition);
}

// Unchanged freezes rebuild nothing: a motorcycle sets its roll freeze every step.
void Body::setFreezePosition(bool x, bool y, bool z) {
    if (freezePosX_ == x && freezePosY_ == y && freezePosZ_ == z) return;
    freezePosX_ = x, freezePosY_ = y, freezePosZ_ = z;
    propsChanged();
}

void Body::setFreezeRotation(bool x, bool y, bool z) {
    if (freezeRotX_ == x && freezeRotY_ == y && freezeRotZ_ == z) return;
    freezeRotX_ = x, freezeRotY_ = y, freezeRotZ_ = z;
    propsChanged();
}

Vec3 Body::velocity() const {
    // Outside the world this returns what setVelocity and impulses have stored so far.
    if (state_ && state_->rb) return vec(state_->rb->getLinearVelocity());
    return pendingVelocity_;
}

Vec3 Body::angularVelocity() const {
    if (state_ && state_->rb) return vec(state_->rb->getAngularVelocity());
    return pendingAngular_;
}

void Body::setVelocity(Vec3 v) {
    if (!finiteOrWarn(*this, v, "velocity")) return;
    if (state_ && state_->rb) {
        if (isKinematic_) return;
        // The factor multiplies per axis, so a frozen axis stays still: (3, 4, 5) with factor (1,
        // 0, 1) becomes (3, 0, 5).
        state_->rb->setLinearVelocity(bt(v) * state_->rb->getLinearFactor());
        state_->rb->activate(true);
    } else {
        pendingVelocity_ = v;
    }
}

void Body::setAngularVelocity(Vec3 w) {
    if (!finiteOrWarn(*this, w, "angular velocity")) return;
    if (state_ && state_->rb) {
        if (isKinematic_) return;
        state_->rb->setAngularVelocity(bt(w) * state_->rb->getAngularFactor());
        state_->rb->activate(true);
    } else {
        pendingAngular_ = w;
    }
}

Vec3 Body::pointVelocity(Vec3 worldPoint) const {
    if (!(state_ && state_->rb)) return pendingVelocity_;
    const btRigidBody& rb = *state_->rb;
    // Bullet expects an offset from the centre of mass and adds the spin's share to the linear
    // velocity. At 2 rad/s, a point 1 m from the axis gains 2 m/s.
    return vec(rb.getVelocityInLocalPoint(bt(worldPoint) - rb.getCenterOfMassPosition()));
}

Vec3 Body::localVelocity() const {
    return object().inverseTransformDirection(velocity());
}

Vec3 Body::worldCenterOfMass() const {
    if (state_ && state_->rb) return vec(state_->rb->getCenterOfMassPosition());
    return object().transformPoint(centerOfMass_);
}

void Body::applyPending(Vec3 force, Vec3 torque, bool atOnce, bool scaleByMass, Vec3 point,
                        bool atPoint) {
    if (isKinematic_) return;
    btRigidBody* rb = state_ ? state_->rb.get() : nullptr;
    if (!rb) {
        // Not in the world yet: impulses become velocity, forces wait for the first step.
        float inv = scaleByMass ? 1.0f : 1.0f / std::max(mass_, 1e-3f);
        // With mass 2, an impulse of 10 adds 5 to the velocity and a velocity change adds the full
        // 10, while an acceleration of 10 is stored as a force of 20. The floor of 0.001 keeps a
        // zero mass from dividing by zero.
        if (atOnce)
            pendingVelocity_ += force * inv;
        else
            pendingForce_ += force * (scaleByMass ? std::max(mass_, 1e-3f) : 1.0f);
        (void)torque;
        return;
    }
    // Bullet stores the inverse, so 0.5 means mass 2. An inverse of 0 means an immovable body and
    // gives 0 here instead of a division by zero.
    float m = rb->getInvMass() > 0 ? 1.0f / rb->getInvMass() : 0.0f;
    btVector3 f = bt(force) * (scaleByMass ? m : 1.0f);
    btVector3 t = bt(torque);
    if (scaleByMass) {
        // Acceleration and velocity change ignore mass: scale the torque by the inertia.
        btVector3 inv = rb->getInvInertiaDiagLocal();
        btMatrix3x3 basis = rb->getWorldTransform().getBasis();
        // Multiplying with the vector on the left applies the transposed basis, turning the torque
        // into the body's axes, where the inertia is diagonal. Bullet later multiplies by the
        // inverse inertia, which cancels the division: with an inverse of 0.5, 3 becomes 6 and
        // ends as 3 again. Axes with an inverse of 0 get no torque.
        btVector3 local = t * basis;
        for (int i = 0; i < 3; ++i)
            local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
        t = basis * local;
    }
    btVector3 rel = bt(point) - rb->getCenterOfMassPosition();
    if (atOnce) {
        if (atPoint)
            rb->applyImpulse(f, rel);
        else
            rb->applyCentralImpulse(f);
        if (!t.isZero()) rb->applyTorqueImpulse(t);
    } else {
        if (atPoint)
            rb->applyForce(f, rel);
        else
            rb->applyCentralForce(f);
        if (!t.isZero()) rb->applyTorque(t);
    }
    // Bullet ignores forces on a sleeping body during the step, so it has to be woken.
    rb->activate(true);
}

namespace {
bool isInstant(ForceMode m) {
    return m == ForceMode::Impulse || m == ForceMode::VelocityChange;
}
// With isInstant this separates the four modes: Force sets neither flag, Acceleration only this
// one, Impulse only the other, VelocityChange both.
bool ignoresMass(ForceMode m) {
    return m == ForceMode::Acceleration || m == ForceMode::VelocityChange;
}
}  // namespace

void Body::addForce(Vec3 force, ForceMode mode) {
    if (!finiteOrWarn(*this, force, "force")) return;
    applyPending(force, {}, isInstant(mode), ignoresMass(mode), {}, false);
}

void Body::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!finiteOrWarn(*this, force, "force") || !finiteOrWarn(*this, worldPoint, "force point"))
        return;
    applyPending(force, {}, isInstant(mode), ignoresMass(mode), worldPoint, true);
}

void Body::addTorque(Vec3 torque, ForceMode mode) {
    if (!finiteOrWarn(*this, torque, "torque")) return;
    // Stored here because applyPending does not keep the torque of a body that is not in the
    // world.
    if (!(state_ && state_->rb)) {
        pendingTorque_ += torque;
        return;
    }
    applyPending({}, torque, isInstant(mode), ignoresMass(mode), {}, false);
}

void Body::addRelativeForce(Vec3 localForce, ForceMode mode) {
    // Only the direction is turned into world space; addForce then checks the result for
    // non-finite values.
    addForce(object().transformDirection(localForce), mode);
}

void Body::addRelativeTorque(Vec3 localTorque, ForceMode mode) {
    addTorque(object().transformDirection(localTorque), mode);
}

bool Body::isSleeping() const {
    // A kinematic body is never reported as asleep, and neither is one outside the world.
    return state_ && state_->rb && !state_->rb->isActive() && !isKinematic_;
}

void Body::sleep() {
    if (state_ && state_->rb && !isKinematic_) {
        // Velocities are cleared first, or the body would carry on with its old motion when
        // something wakes it.
        state_->rb->setLinearVelocity({0, 0, 0});
        state_->rb->setAngularVelocity({0, 0, 0});
        state_->rb->setActivationState(ISLAND_SLEEPING);
    }
}

void Body::wakeUp() {
    if (state_ && state_->rb) state_->rb->activate(true);
}

}  // namespace grit
