/*
 * walkRay puts a RayWalk and a MeshRay on the stack and points both at the caller's sink, so exact
 * hits and mesh hits land in one place. The broadphase calls RayWalk for each object whose bounds
 * the ray may meet, QueryFilter rejects what it can, and the rest is tested shape by shape. Hits
 * arrive in no useful order and the walk is never shortened, so choosing the nearest is left to
 * the sink. Distances are in units of the direction's length, which therefore has to be 1.
 */
#pragma once
// Walking a ray through the world: the broadphase finds candidates, our exact tests meet the
// primitives (Bullet's own test meets triangle meshes), and a sink collects what was met.
// Shared by the queries and by cast-moved bodies.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/physics/physics_internal.h"

namespace grit::physics_detail {

struct QueryFilter {
    uint32_t mask = kAllLayers;
    bool triggers = false;
    // Body whose colliders the ray passes through; null skips nothing.
    const BodyState* skip = nullptr;

    bool acceptProxy(const btBroadphaseProxy* p) const {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        int kind = o->getUserIndex2();
        if (kind == kForeign) return false;
        if (!triggers && (o->getUserIndex() & kTrigger)) return false;
        if (kind == kBodyObject) {
            auto* b = static_cast<const BodyState*>(o->getUserPointer());
            if (b == skip) return false;
            // One filter group cannot speak for children on different layers, so the mask waits
            // for acceptCollider.
            if (b->compound) return true;  // children are checked one by one
        } else if (skip && static_cast<const ColliderState*>(o->getUserPointer())->body == skip) {
            return false;
        }
        return (static_cast<uint32_t>(p->m_collisionFilterGroup) & mask) != 0;
    }
    // Tests the object's current layer: layer 3 gives bit 8, which a mask of 5 rejects. Layers
    // must stay below 32 for the shift to be defined.
    bool acceptCollider(const ColliderState* s) const {
        if (!s) return false;
        return ((1u << s->collider->object().layer()) & mask) != 0;
    }
};

// A strict order that makes the winner independent of broadphase order. At equal distance object 4
// beats object 7, and two colliders on one object fall back to their own ids. `bestF` is ignored
// while `best` is null.
inline bool better(float f, const ColliderState* s, float bestF, const ColliderState* best) {
    if (!best) return true;
    if (f != bestF) return f < bestF;
    uint64_t o = s->collider->object().id(), bo = best->collider->object().id();
    if (o != bo) return o < bo;
    return s->id < best->id;
}

/// Ray against one convex child shape placed at `xf`; false for shapes it cannot test exactly.
bool rayPrimitive(const btCollisionShape* shape, const btTransform& xf, const btVector3& from,
                  const btVector3& dir, float& t, btVector3& n, bool& handled);

/// Walks the broadphase along a ray and hands every exact hit to `Sink`.
template <class Sink>
struct RayWalk : btBroadphaseRayCallback {
    QueryFilter filter;
    btVector3 from, to, dir;
    float length = 0;
    Vec3 origin;
    Sink* sink = nullptr;
    btCollisionWorld::RayResultCallback* meshCallback = nullptr;

    // Needs `dir` and `length` set. Straight down, (0, -1, 0), gives inverses (large, -1, large)
    // and signs (0, 1, 0); the large value stands in for a division by zero.
    void begin() {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!filter.acceptProxy(proxy)) return true;
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = co->getCollisionShape();
        const btTransform& xf = co->getWorldTransform();
        float t;
        btVector3 n;
        bool handled;
        if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
            auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i) {
                ColliderState* s = resolveCollider(co, i);
                if (!filter.acceptCollider(s)) continue;
                if (rayPrimitive(compound->getChildShape(i), xf * compound->getChildTransform(i),
                                 from, dir, t, n, handled)) {
                    // rayPrimitive knows no end of the ray, so with length 10 a surface at 10.4 is
                    // dropped here, without counting as missed.
                    if (t <= length) sink->add(s, t, n);
                } else if (handled) {
                    // `missed` is optional for a sink: the check is made at compile time. It also
                    // fires when the ray starts inside the shape.
                    if constexpr (requires { sink->missed(s); }) sink->missed(s);
                }
            }
            return true;
        }
        ColliderState* s = resolveCollider(co, -1);
        if (!filter.acceptCollider(s)) return true;
        if (rayPrimitive(shape, xf, from, dir, t, n, handled)) {
            if (t <= length) sink->add(s, t, n);
        } else if (handled) {
            if constexpr (requires { sink->missed(s); }) sink->missed(s);
        } else {
            // Triangle meshes go through Bullet's own ray test (back faces filtered).
            btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
            btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(co), shape, xf,
                                            *meshCallback);
        }
        return true;
    }
};

/// Mesh hits from Bullet, forwarded to a sink.
template <class Sink>
struct MeshRay : btCollisionWorld::RayResultCallback {
    Sink* sink = nullptr;
    float length = 0;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        ColliderState* s = resolveCollider(r.m_collisionObject, -1);
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // Bullet reports a fraction of the segment: 0.25 of a 40 m ray is 10 m.
        if (s) sink->add(s, r.m_hitFraction * length, n);
        // Returning the untouched fraction keeps Bullet from clipping the ray at this triangle, so
        // one mesh may reach the sink several times.
        return m_closestHitFraction;
    }
};

template <class Sink>
void walkRay(btCollisionWorld& world, const QueryFilter& filter, Vec3 origin, Vec3 dir,
             float length, Sink& sink) {
    RayWalk<Sink> walk;
    MeshRay<Sink> mesh;
    mesh.sink = &sink;
    mesh.length = length;
    mesh.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    walk.filter = filter;
    walk.from = bt(origin);
    walk.dir = bt(dir);
    walk.length = length;
    // The end must match `length`, or mesh fractions would scale to wrong distances.
    walk.to = walk.from + walk.dir * length;
    walk.origin = origin;
    walk.sink = &sink;
    walk.meshCallback = &mesh;
    walk.begin();
    world.getBroadphase()->rayTest(walk.from, walk.to, walk);
}

}  // namespace grit::physics_detail
