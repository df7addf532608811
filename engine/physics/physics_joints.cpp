// Joints in the world: Bullet constraints built from the joint components once both bodies are
// in Bullet, taken out before a body is rebuilt or leaves, and built again after.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace grit {

using namespace physics_detail;

namespace {

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kJointSolverIterations = 40;

/// The joint's frame in its own object's axes: for a cone-twist x is the twist axis and z the
/// first swing axis (Bullet's layout); for a hinge z is the hinge axis and x where angle 0 is.
btMatrix3x3 jointBasis(const Joint& j, bool hinge) {
    Vec3 axis = j.axis.normalized();
    if (axis.lengthSquared() == 0) axis = Vec3::right();
    Vec3 other = projectOnPlane(j.secondaryAxis, axis).normalized();
    if (other.lengthSquared() == 0)
        other = projectOnPlane(std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::forward(), axis)
                    .normalized();
    Vec3 x, y, z;
    if (hinge) {
        z = axis;
        x = other;
    } else {
        x = axis;
        z = other;
    }
    y = cross(z, x);
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

/// A frame given in an object's local space, as Bullet wants it: about the body's centre of
/// mass, with the object's scale applied.
btTransform frameInBody(const BodyState& b, Vec3 localPoint, const btMatrix3x3& localBasis) {
    return btTransform(localBasis, bt(scale(localPoint, b.scale) - b.comScaled));
}

bool usable(const BodyState* b) {
    return b && b->rb && b->inWorld && !b->cast && b->body && b->body->isLive();
}

}  // namespace

namespace physics_detail {

void dropConstraint(WorldImpl& w, JointState& j) {
    if (j.constraint && j.inWorld) w.world.removeConstraint(j.constraint.get());
    if (j.own) std::erase(j.own->joints, &j);
    if (j.connected) std::erase(j.connected->joints, &j);
    j.constraint.reset();
    j.own = j.connected = nullptr;
    j.inWorld = false;
}

void detachJoints(WorldImpl& w, BodyState& b) {
    const std::vector<JointState*> holding = b.joints;
    for (JointState* j : holding) {
        dropConstraint(w, *j);
        if (!j->dirty) {
            j->dirty = true;
            w.dirtyJoints.push_back(j);
        }
    }
    if (!holding.empty()) w.structureDirty = true;
}

}  // namespace physics_detail

void PhysicsWorld::jointChanged(Joint& j) {
    WorldImpl& w = *impl_;
    auto& slot = w.joints[&j];
    if (!slot) {
        slot = std::make_unique<JointState>();
        slot->joint = &j;
        slot->id = j.id();
        j.state_ = slot.get();
    }
    dropConstraint(w, *slot);
    if (!slot->dirty) {
        slot->dirty = true;
        w.dirtyJoints.push_back(slot.get());
    }
    w.structureDirty = true;
}

void PhysicsWorld::jointRemoved(Joint& j) {
    WorldImpl& w = *impl_;
    auto it = w.joints.find(&j);
    if (it == w.joints.end()) return;
    dropConstraint(w, *it->second);
    std::erase(w.dirtyJoints, it->second.get());
    j.state_ = nullptr;
    w.joints.erase(it);
}

void PhysicsWorld::buildJoints() {
    WorldImpl& w = *impl_;
    // Joints still waiting for a body are tried again with the dirty ones: a pass that built
    // bodies may have brought theirs.
    std::vector<JointState*> work;
    work.swap(w.dirtyJoints);
    for (auto& [joint, state] : w.joints)
        if (!state->constraint && !state->dirty) work.push_back(state.get());
    std::sort(work.begin(), work.end());
    work.erase(std::unique(work.begin(), work.end()), work.end());
    std::sort(work.begin(), work.end(),
              [](const JointState* a, const JointState* b) { return a->id < b->id; });
    for (JointState* j : work) {
        j->dirty = false;
        if (j->joint->isLive()) buildJoint(*j);
    }
}

bool PhysicsWorld::buildJoint(JointState& j) {
    WorldImpl& w = *impl_;
    Joint& joint = *j.joint;
    Body* ownBody = joint.object().getComponent<Body>();
    if (!ownBody) {
        if (!joint.warnedNoBody_)
            log::warning(describe(joint) + ": needs a Body on its own object; joint not built");
        joint.warnedNoBody_ = true;  // built when a body arrives
        return false;
    }
    if (!ownBody->isLive()) return false;  // built when the body is switched on
    BodyState* own = ownBody->state_;
    const bool wantsConnected = joint.connectedBody.rawGeneration() != 0;
    Body* connectedBody = joint.connectedBody.get();
    if (wantsConnected && (!connectedBody || !connectedBody->isLive())) return false;
    BodyState* connected = connectedBody ? connectedBody->state_ : nullptr;
    if (!usable(own) || (connectedBody && !usable(connected))) return false;
    if (connected == own) {
        log::warning(describe(joint) + ": joined to its own body; joint not built");
        return false;
    }

    const Pose& po = joint.object().worldPose();
    if (joint.autoConfigureConnected && !joint.captured_) {
        const Vec3 pivot = po.transformPoint(joint.anchor);
        if (connectedBody) {
            const Pose& pc = connectedBody->object().worldPose();
            joint.connectedAnchor = pc.inverseTransformPoint(pivot);
            joint.connectedRotation = (pc.rotation.inverse() * po.rotation).normalized();
        } else {
            joint.connectedAnchor = pivot;
            joint.connectedRotation = po.rotation;
        }
    }
    joint.captured_ = true;

    const bool hinge = dynamic_cast<HingeJoint*>(&joint) != nullptr;
    const btMatrix3x3 basis = jointBasis(joint, hinge);
    const btTransform ownFrame = frameInBody(*own, joint.anchor, basis);
    const btMatrix3x3 zero = btMatrix3x3(bt(joint.connectedRotation.normalized())) * basis;
    // The connected body (or Bullet's fixed body standing for the world) is the constraint's
    // first body: angles are this body's turn relative to it.
    btRigidBody& first = connected ? *connected->rb : btTypedConstraint::getFixedBody();
    const btTransform firstFrame = connected
                                       ? frameInBody(*connected, joint.connectedAnchor, zero)
                                       : btTransform(zero, bt(joint.connectedAnchor));
    btRigidBody& b = *own->rb;
    if (auto* h = dynamic_cast<HingeJoint*>(&joint)) {
        auto c = std::make_unique<btHingeConstraint>(first, b, firstFrame, ownFrame);
        if (h->useLimits) {
            float lo = std::clamp(h->lowLimit, -180.0f, 180.0f) * kDegToRad;
            float hi = std::clamp(h->highLimit, -180.0f, 180.0f) * kDegToRad;
            if (lo > hi) std::swap(lo, hi);
            // Bullet measures the hinge the other way round from a turn about +axis.
            c->setLimit(-hi, -lo, 0.9f, 0.3f, 1.0f);
        }
        j.constraint = std::move(c);
    } else if (auto* ct = dynamic_cast<ConeTwistJoint*>(&joint)) {
        auto c = std::make_unique<btConeTwistConstraint>(first, b, firstFrame, ownFrame);
        auto rad = [](float deg) { return std::clamp(deg, 0.0f, 180.0f) * kDegToRad; };
        c->setLimit(rad(ct->swingLimit1), rad(ct->swingLimit2), rad(ct->twistLimit), 1.0f, 0.3f,
                    1.0f);
        j.constraint = std::move(c);
    } else {
        return false;
    }
    // Limbs a tenth of the trunk's mass, pressed between it and the ground, need more rounds of
    // the solver than the world's default to keep their limits.
    j.constraint->setOverrideNumSolverIterations(kJointSolverIterations);
    j.own = own;
    j.connected = connected;
    own->joints.push_back(&j);
    if (connected) connected->joints.push_back(&j);
    // Two bodies the solver cannot move (kinematic, or kinematic and the world) need no joint.
    const bool moves = !ownBody->isKinematic() || (connectedBody && !connectedBody->isKinematic());
    if (moves) {
        w.world.addConstraint(j.constraint.get(), !joint.enableCollision);
        j.inWorld = true;
        b.activate(true);
        if (connected) connected->rb->activate(true);
    }
    return true;
}

}  // namespace grit
