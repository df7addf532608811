// Keeping Bullet and the scene in step: moved objects are placed in Bullet before a step or a
// query, and simulated bodies write their pose back after the step.
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace grit {

using namespace physics_detail;

// Reconciles scene poses with Bullet in both directions. Going in, syncPoses walks bodies and
// standalone colliders, compares each object's pose version and layer with those last recorded,
// and then moves, refilters or hands over for rebuild whatever differs; checkMembersMoved does the
// same for the parts of a compound. Going out, writeBack puts a body's Bullet pose on its object
// and records the new version, so the next scan does not take it for an outside move.
void PhysicsWorld::checkMembersMoved(BodyState& b) {
    // A child collider moved relative to its body (animated, re-parented): rebuild the shape.
    const SceneObject& o = b.body->object();
    BodyAboveCache bodyAbove;
    for (size_t i = 0; i < b.members.size(); ++i) {
        ColliderState* s = b.members[i];
        const SceneObject& co = s->collider->object();
        if (co.poseVersion() == s->poseVersion) continue;
        // Recorded before the finite check, so a member with a bad pose keeps its old place in the
        // compound and is not looked at again until its version changes.
        s->poseVersion = co.poseVersion();
        const Pose& p = o.worldPose();
        const Pose& cp = co.worldPose();
        if (!finitePose(p) || !finitePose(cp)) continue;
        // Compound children are placed about the centre of mass, not the object's origin. With the
        // body at (10,0,0), unrotated, comScaled (0,1,0) and the collider's centre at (10,3,0),
        // rel is (0,2,0).
        Vec3 comWorld = p.position + p.rotation * b.comScaled;
        Quat inv = p.rotation.inverse();
        Vec3 rel = inv * (cp.transformPoint(s->collider->center()) - comWorld);
        Quat relRot = (inv * cp.rotation).normalized();
        const btTransform& child = b.compound->getChildTransform(static_cast<int>(i));
        bool moved = (vec(child.getOrigin()) - rel).lengthSquared() > 1e-8f ||
                     angle(quat(child.getRotation()), relRot) > 0.01f;
        // The owner is checked as well: a collider re-parented to another body without moving has
        // the same relative pose but belongs elsewhere.
        if (moved || bodyAbove.of(const_cast<SceneObject*>(&co)) != b.body)
            colliderChanged(*s->collider);
    }
}

void PhysicsWorld::syncPoses() {
    WorldImpl& w = *impl_;
    // Nothing moved since the last scan: queries between steps skip the walk over every object.
    const uint64_t epoch = engine_.poseEpoch();
    if (epoch == w.scannedEpoch && w.scannedEpochValid) return;
    for (BodyState* b : w.bodyList) {
        SceneObject& o = b->body->object();
        if (b->compound) checkMembersMoved(*b);
        if (o.poseVersion() == b->poseVersion && o.layer() == b->layer) continue;
        btRigidBody& rb = *b->rb;
        if (o.layer() != b->layer) {
            // Bullet takes the filter group and mask when an object is added, so a new layer means
            // removing and adding again. Layer 3 becomes group bit 8.
            b->layer = o.layer();
            w.world.removeRigidBody(&rb);
            w.world.addRigidBody(&rb, static_cast<int>(1u << b->layer),
                                 collideMask(settings_, b->layer));
        }
        const Pose& p = o.worldPose();
        if (!finitePose(p)) {
            if (!b->warnedPose)
                log::warning(describe(*b->body) +
                             ": non-finite transform ignored; the body "
                             "keeps its last pose");
            b->warnedPose = true;
            // Forced, so that a sleeping body also replaces the bad pose on its object with the
            // last one Bullet holds. A kinematic body has its pose set from the scene, so its
            // object is left alone.
            if (!b->body->isKinematic()) writeBack(*b, true);
            b->poseVersion = o.poseVersion();
            continue;
        }
        b->warnedPose = false;
        if (!samePoint(p.scale, b->scale)) {
            b->poseVersion = o.poseVersion();
            bodyChanged(*b->body);
            for (ColliderState* s : b->members)
                colliderChanged(*s->collider);
            continue;
        }
        // Bullet's transform sits at the centre of mass; writeBack subtracts the same offset on
        // the way out.
        btTransform t = toBt(p.position + p.rotation * b->comScaled, p.rotation);
        rb.setWorldTransform(t);
        if (!b->body->isKinematic()) {
            rb.setInterpolationWorldTransform(t);  // a teleport: no sweep from the old pose
            rb.activate(true);
        }
        // Refreshes the broadphase box now, since a query before the next step would still find
        // the old one.
        w.world.updateSingleAabb(&rb);
        b->poseVersion = o.poseVersion();
    }
    BodyAboveCache bodyAbove;
    for (ColliderState* s : w.standalone) {
        SceneObject& o = s->collider->object();
        if (o.poseVersion() == s->poseVersion && o.layer() == s->layer) continue;
        if (o.layer() != s->layer) {
            w.world.removeCollisionObject(s->object.get());
            s->layer = o.layer();
            w.world.addCollisionObject(s->object.get(), static_cast<int>(1u << s->layer),
                                       collideMask(settings_, s->layer));
        }
        const Pose& p = o.worldPose();
        if (!finitePose(p)) {
            if (!s->warnedPose)
                log::warning(describe(*s->collider) + ": non-finite transform ignored");
            s->warnedPose = true;
            s->poseVersion = o.poseVersion();
            continue;
        }
        s->warnedPose = false;
        bool moved = !samePoint(p.scale, s->scale);
        // Re-parented under (or away from) a body: it changes owner.
        if (!moved && s->collider->shape() != ColliderShape::Mesh)
            moved = bodyAbove.of(&o) != (s->body ? s->body->body : nullptr);
        if (moved) {
            s->poseVersion = o.poseVersion();
            colliderChanged(*s->collider);
            continue;
        }
        placeStandalone(*s);
        w.world.updateSingleAabb(s->object.get());
    }
    // Returns without recording the epoch, so this scan does not let the next one be skipped.
    if (w.structureDirty) {
        syncTransforms();
        return;
    }
    // Stores the epoch read on entry: if it advanced during the walk, the next call scans again.
    w.scannedEpoch = epoch;
    w.scannedEpochValid = true;
}

void PhysicsWorld::writeBack(BodyState& b, bool force) {
    btRigidBody& rb = *b.rb;
    if (!force && !rb.isActive()) return;
    const btTransform& t = rb.getWorldTransform();
    Quat q = quat(t.getRotation()).normalized();
    Vec3 com = vec(t.getOrigin());
    Vec3 v = vec(rb.getLinearVelocity()), av = vec(rb.getAngularVelocity());
    // On this path the scene object is not touched and keeps its last pose.
    if (!com.isFinite() || !v.isFinite() || !av.isFinite() || !q.isFinite()) {
        log::warning(describe(*b.body) + ": physics state became non-finite; body reset to rest");
        rb.setLinearVelocity({0, 0, 0});
        rb.setAngularVelocity({0, 0, 0});
        rb.setWorldTransform(rb.getInterpolationWorldTransform());
        return;
    }
    SceneObject& o = b.body->object();
    o.setPositionAndRotation(com - q * b.comScaled, q);
    b.poseVersion = o.poseVersion();
}

}  // namespace grit
