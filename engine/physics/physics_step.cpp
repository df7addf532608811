// The fixed step: wheels, drag and rotation freezes, Bullet's step with parents written back
// before their children, then cast-moved bodies, contacts and their callbacks.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace grit {

using namespace physics_detail;

void PhysicsWorld::fixedStep(Engine&, float dt) {
    simulate(dt);
}

void PhysicsWorld::simulate(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    WorldImpl& w = *impl_;
    // The spin left after taking out turning about the body's frozen axes (its own axes).
    auto withoutFrozenSpin = [](const Body& body, const btRigidBody& rb, btVector3 av) {
        const btMatrix3x3& basis = rb.getWorldTransform().getBasis();
        const bool freeze[3] = {body.freezeRotX_, body.freezeRotY_, body.freezeRotZ_};
        for (int i = 0; i < 3; ++i)
            if (freeze[i]) {
                btVector3 axis = basis.getColumn(i);
                av -= axis * av.dot(axis);
            }
        return av;
    };
    syncTransforms();
    applyWheels(dt);
    for (BodyState* b : w.bodyList) {
        Body& body = *b->body;
        btRigidBody& rb = *b->rb;
        if (body.isKinematic()) {
            body.velocityBefore_ = vec(rb.getLinearVelocity());
            continue;
        }
        if (!rb.isActive()) {
            body.velocityBefore_ = {};
            continue;
        }
        float lin = std::max(0.0f, 1.0f - dt * body.drag_);
        float ang = std::max(0.0f, 1.0f - dt * body.angularDrag_);
        btVector3 v = rb.getLinearVelocity() * lin;
        btVector3 av = withoutFrozenSpin(body, rb, rb.getAngularVelocity() * ang);
        rb.setLinearVelocity(v);
        rb.setAngularVelocity(av);
        body.velocityBefore_ = vec(v);
    }
    // Parents write back before children, so a child body dragged by its parent's move then
    // writes its own pose (ragdoll chains). Depths are re-read: objects may have been re-parented.
    for (BodyState* b : w.bodyList) {
        b->depth = 0;
        for (const SceneObject* p = b->body->object().parent(); p; p = p->parent())
            ++b->depth;
    }
    auto parentsFirst = [](const BodyState* x, const BodyState* y) {
        return x->depth != y->depth ? x->depth < y->depth : x->id < y->id;
    };
    if (!std::is_sorted(w.bodyList.begin(), w.bodyList.end(), parentsFirst))
        std::sort(w.bodyList.begin(), w.bodyList.end(), parentsFirst);
    w.world.stepSimulation(dt, 0, dt);
    for (BodyState* b : w.bodyList) {
        Body& body = *b->body;
        if (body.isKinematic()) continue;
        btRigidBody& rb = *b->rb;
        if (body.freezeRotX_ || body.freezeRotY_ || body.freezeRotZ_)
            rb.setAngularVelocity(withoutFrozenSpin(body, rb, rb.getAngularVelocity()));
        writeBack(*b, false);
    }
    moveCastBodies(dt);
    collectContacts();
    deliverEvents();
}

}  // namespace grit
