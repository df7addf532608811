// Ray, line, sphere-cast and overlap queries. Results are ordered by distance, then object id,
// then collider id, so equal runs give equal answers.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace grit {

using namespace physics_detail;

namespace {

struct QueryFilter {
    uint32_t mask = kAllLayers;
    bool triggers = false;
    const BodyState* skip = nullptr;

    bool acceptProxy(const btBroadphaseProxy* p) const {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        int kind = o->getUserIndex2();
        if (kind == kForeign) return false;
        if (!triggers && (o->getUserIndex() & kTrigger)) return false;
        if (kind == kBodyObject) {
            auto* b = static_cast<const BodyState*>(o->getUserPointer());
            if (b == skip) return false;
            if (b->compound) return true;  // children are checked one by one
        } else if (skip && static_cast<const ColliderState*>(o->getUserPointer())->body == skip) {
            return false;
        }
        return (static_cast<uint32_t>(p->m_collisionFilterGroup) & mask) != 0;
    }
    bool acceptCollider(const ColliderState* s) const {
        if (!s) return false;
        return ((1u << s->collider->object().layer()) & mask) != 0;
    }
};

bool better(float f, const ColliderState* s, float bestF, const ColliderState* best) {
    if (!best) return true;
    if (f != bestF) return f < bestF;
    uint64_t o = s->collider->object().id(), bo = best->collider->object().id();
    if (o != bo) return o < bo;
    return s->id < best->id;
}

// Lets later hits at the same fraction through, so ties go to the lower object id.
btScalar tieSlack(float f) {
    return std::min(1.0f, f + 1e-6f);
}

int childIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Exact ray tests against our primitives, in the shape's frame (scale is baked into the size).
// A ray starting inside (or on) a shape does not hit it.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
    float tmin = -BT_LARGE_FLOAT, tmax = BT_LARGE_FLOAT;
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        float s = -1;  // entering through the −h face
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin <= 0) return false;
    t = tmin;
    n = btVector3(0, 0, 0);
    n[axis] = sign;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, float r, float& t, btVector3& n) {
    float b = o.dot(d), c = o.length2() - r * r;
    if (c <= 0) return false;
    float disc = b * b - c;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    if (t < 0) return false;
    n = (o + d * t) / r;
    return true;
}

bool rayCapsule(const btVector3& o, const btVector3& d, float r, float hh, float& t, btVector3& n) {
    float y = std::clamp(o.y(), -hh, hh);
    if ((o - btVector3(0, y, 0)).length2() <= r * r) return false;
    bool found = false;
    float a = d.x() * d.x() + d.z() * d.z();
    if (a > 1e-12f) {
        float b = o.x() * d.x() + o.z() * d.z();
        float c = o.x() * o.x() + o.z() * o.z() - r * r;
        float disc = b * b - a * c;
        if (disc >= 0) {
            float tc = (-b - std::sqrt(disc)) / a;
            btVector3 p = o + d * tc;
            if (tc >= 0 && std::fabs(p.y()) <= hh) {
                t = tc;
                n = btVector3(p.x(), 0, p.z()) / r;
                found = true;
            }
        }
    }
    for (float cap : {hh, -hh}) {
        btVector3 oc = o - btVector3(0, cap, 0);
        float tc;
        btVector3 nc;
        if (raySphere(oc, d, r, tc, nc) && (!found || tc < t)) {
            float py = o.y() + d.y() * tc;
            if ((cap > 0 && py >= hh) || (cap < 0 && py <= -hh)) {
                t = tc;
                n = nc;
                found = true;
            }
        }
    }
    return found;
}

/// Ray against one convex child shape placed at `xf`; false for shapes it cannot test exactly.
bool rayPrimitive(const btCollisionShape* shape, const btTransform& xf, const btVector3& from,
                  const btVector3& dir, float& t, btVector3& n, bool& handled) {
    handled = true;
    btVector3 o = xf.invXform(from);
    btVector3 d = xf.getBasis().transpose() * dir;
    bool hit = false;
    switch (shape->getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
            hit = rayBox(o, d, static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin(), t,
                         n);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = raySphere(o, d, static_cast<const btSphereShape*>(shape)->getRadius(), t, n);
            break;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            hit = rayCapsule(o, d, c->getRadius(), c->getHalfHeight(), t, n);
            break;
        }
        default:
            handled = false;
            return false;
    }
    if (hit) n = xf.getBasis() * n;
    return hit;
}

/// Walks the broadphase along a ray and hands every exact hit to `Sink`.
template <class Sink>
struct RayWalk : btBroadphaseRayCallback {
    QueryFilter filter;
    btVector3 from, to, dir;
    float length = 0;
    Vec3 origin;
    Sink* sink = nullptr;
    btCollisionWorld::RayResultCallback* meshCallback = nullptr;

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
                    if (t <= length) sink->add(s, t, n);
                } else if (handled) {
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
        if (s) sink->add(s, r.m_hitFraction * length, n);
        return m_closestHitFraction;
    }
};

struct ClosestSink {
    ColliderState* best = nullptr;
    float bestT = 0;
    btVector3 normal;
    void add(ColliderState* s, float t, const btVector3& n) {
        if (better(t, s, bestT, best)) {
            best = s;
            bestT = t;
            normal = n;
        }
    }
};

struct AllSink {
    std::vector<WorldImpl::RayHitScratch>* hits = nullptr;
    void add(ColliderState* s, float t, const btVector3& n) {
        for (auto& h : *hits)
            if (h.collider == s) {  // a mesh hit on several triangles: keep the nearest
                if (t < h.fraction) {
                    h.fraction = t;
                    h.normal = n;
                }
                return;
            }
        hits->push_back({t, s, n});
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
    walk.to = walk.from + walk.dir * length;
    walk.origin = origin;
    walk.sink = &sink;
    walk.meshCallback = &mesh;
    walk.begin();
    world.getBroadphase()->rayTest(walk.from, walk.to, walk);
}

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    Vec3 origin;
    float minFraction = 0;
    ColliderState* best = nullptr;
    float bestFraction = 2;
    btVector3 bestNormal, bestPoint;

    bool needsCollision(btBroadphaseProxy* p) const override { return filter.acceptProxy(p); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        ColliderState* s =
            resolveCollider(r.m_hitCollisionObject, childIndexOf(r.m_localShapeInfo));
        // Shapes the sphere already overlaps at the start are not hits.
        if (!filter.acceptCollider(s) || r.m_hitFraction <= minFraction ||
            s->collider->containsPoint(origin))
            return m_closestHitFraction;
        if (better(r.m_hitFraction, s, bestFraction, best)) {
            best = s;
            bestFraction = r.m_hitFraction;
            bestNormal = normalInWorld ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                             r.m_hitNormalLocal;
            bestPoint = r.m_hitPointLocal;
            m_closestHitFraction = tieSlack(bestFraction);
        }
        return m_closestHitFraction;
    }
};

struct Overlaps : btCollisionWorld::ContactResultCallback {
    QueryFilter filter;
    const btCollisionObject* query = nullptr;
    std::vector<ColliderState*>* found = nullptr;
    bool stopAtFirst = false;

    bool needsCollision(btBroadphaseProxy* p) const override {
        if (stopAtFirst && !found->empty()) return false;
        return filter.acceptProxy(p);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                             const btCollisionObjectWrapper* w1, int, int i1) override {
        if (cp.getDistance() > 0) return 0;
        bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other =
            firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderState* s = resolveCollider(other, firstIsQuery ? i1 : i0);
        if (!filter.acceptCollider(s)) return 0;
        if (std::find(found->begin(), found->end(), s) == found->end()) found->push_back(s);
        return 0;
    }
};

/// What the path of a cast-moved body meets: the nearest solid collider, the one it stopped at
/// last step (which no longer stops it), and what it meets without being stopped: every trigger
/// it enters or starts in, and solids it starts inside.
struct PathSink {
    Vec3 origin;
    Vec3 direction;
    uint64_t passId = 0;
    ColliderState* solid = nullptr;
    float solidT = 0;
    btVector3 normal;
    ColliderState* passed = nullptr;
    float passedT = 0;
    btVector3 passedNormal;
    std::vector<WorldImpl::RayHitScratch>* met = nullptr;

    void add(ColliderState* s, float t, const btVector3& n) {
        if (s->id == passId) {
            if (!passed || t < passedT) {
                passed = s;
                passedT = t;
                passedNormal = n;
            }
            return;
        }
        if (!s->collider->isTrigger()) {
            if (better(t, s, solidT, solid)) {
                solid = s;
                solidT = t;
                normal = n;
            }
            return;
        }
        addMet(s, t);
    }
    // A ray that starts inside a shape does not hit it; for a path that shape is met at once
    // (and a solid one does not hold it back: it is on its way out).
    void missed(ColliderState* s) {
        if (!s->collider->containsPoint(origin)) return;
        if (s->id == passId)
            add(s, 0, bt(-direction));
        else
            addMet(s, 0);
    }
    void addMet(ColliderState* s, float t) {
        for (auto& h : *met)
            if (h.collider == s) {
                h.fraction = std::min(h.fraction, t);
                return;
            }
        met->push_back({t, s, bt(-direction)});
    }
};

void fillHit(RaycastHit& hit, ColliderState* s, Vec3 point, Vec3 normal, float distance) {
    hit.point = point;
    hit.normal = normal.normalized();
    hit.distance = distance;
    hit.collider = s->collider;
    hit.object = &s->collider->object();
    hit.body = s->body ? s->body->body : nullptr;
}

bool validRay(Vec3 origin, Vec3& dir, float& maxDistance) {
    if (!origin.isFinite() || !dir.isFinite() || std::isnan(maxDistance) || maxDistance <= 0)
        return false;
    dir = dir.normalized();
    if (dir.lengthSquared() == 0) return false;
    maxDistance = std::min(maxDistance, 1e6f);  // "infinite" rays end far beyond any scene
    return true;
}

int writeOverlaps(std::vector<ColliderState*>& found, std::span<Ref<Collider>> out) {
    std::sort(found.begin(), found.end(), [](const ColliderState* a, const ColliderState* b) {
        uint64_t oa = a->collider->object().id(), ob = b->collider->object().id();
        return oa != ob ? oa < ob : a->id < b->id;
    });
    size_t n = std::min(found.size(), out.size());
    for (size_t i = 0; i < n; ++i)
        out[i] = found[i]->collider;
    return static_cast<int>(n);
}

}  // namespace

bool PhysicsWorld::hitsTriggers(QueryTriggers t) const {
    return t == QueryTriggers::UseWorldDefault ? settings_.queriesHitTriggers
                                               : t == QueryTriggers::Collide;
}

bool PhysicsWorld::castRay(Vec3 origin, Vec3 dir, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, bool hitTriggers, const BodyState* skip) {
    hit = {};
    if (!validRay(origin, dir, maxDistance)) return false;
    ClosestSink sink;
    walkRay(impl_->world, {layerMask, hitTriggers, skip}, origin, dir, maxDistance, sink);
    if (!sink.best) return false;
    fillHit(hit, sink.best, origin + dir * sink.bestT, vec(sink.normal), sink.bestT);
    return true;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                           uint32_t layerMask, QueryTriggers triggers) {
    syncTransforms();
    return castRay(origin, direction, maxDistance, hit, layerMask, hitsTriggers(triggers), nullptr);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
                           QueryTriggers triggers) {
    RaycastHit hit;
    return raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

int PhysicsWorld::raycastAll(Vec3 origin, Vec3 dir, float maxDistance, std::span<RaycastHit> hits,
                             uint32_t layerMask, QueryTriggers triggers) {
    syncTransforms();
    if (!validRay(origin, dir, maxDistance)) return 0;
    auto& scratch = impl_->hitScratch;
    scratch.clear();
    AllSink sink;
    sink.hits = &scratch;
    walkRay(impl_->world, {layerMask, hitsTriggers(triggers), nullptr}, origin, dir, maxDistance,
            sink);
    auto& results = impl_->rayScratch;
    results.clear();
    for (const auto& s : scratch) {
        RaycastHit h;
        float d = s.fraction;
        fillHit(h, s.collider, origin + dir * d, vec(s.normal), d);
        results.push_back(h);
    }
    std::sort(results.begin(), results.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        uint64_t oa = a.object->id(), ob = b.object->id();
        if (oa != ob) return oa < ob;
        return a.collider->id() < b.collider->id();
    });
    size_t n = std::min(results.size(), hits.size());
    std::copy_n(results.begin(), n, hits.begin());
    return static_cast<int>(n);
}

bool PhysicsWorld::linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask,
                            QueryTriggers triggers) {
    hit = {};
    Vec3 d = to - from;
    float len = d.length();
    if (!(len > 0)) return false;
    return raycast(from, d / len, len, hit, layerMask, triggers);
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                              RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
    hit = {};
    syncTransforms();
    if (!std::isfinite(radius) || radius <= 0) {
        log::warning("Physics: sphere cast with a radius that is not positive");
        return false;
    }
    if (!validRay(origin, dir, maxDistance)) return false;
    btSphereShape sphere(radius);
    Vec3 to = origin + dir * maxDistance;
    ClosestSweep cb;
    cb.filter = {layerMask, hitsTriggers(triggers), nullptr};
    cb.origin = origin;
    cb.minFraction = 1e-5f / maxDistance;
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = -1;
    btTransform a(btQuaternion::getIdentity(), bt(origin));
    btTransform b(btQuaternion::getIdentity(), bt(to));
    impl_->world.convexSweepTest(&sphere, a, b, cb, 0);
    if (!cb.best) return false;
    fillHit(hit, cb.best, vec(cb.bestPoint), vec(cb.bestNormal), cb.bestFraction * maxDistance);
    return true;
}

namespace {
// Every collider touching `query` that passes the filter, written into the caller's buffer.
int runOverlap(physics_detail::WorldImpl& impl, btCollisionObject& query, uint32_t layerMask,
               bool triggers, std::span<Ref<Collider>> out) {
    auto& found = impl.overlapScratch;
    found.clear();
    Overlaps cb;
    cb.filter = {layerMask, triggers, nullptr};
    cb.query = &query;
    cb.found = &found;
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = -1;
    impl.world.contactTest(&query, cb);
    return writeOverlaps(found, out);
}
}  // namespace

int PhysicsWorld::overlapSphere(Vec3 center, float radius, std::span<Ref<Collider>> out,
                                uint32_t layerMask, QueryTriggers triggers) {
    syncTransforms();
    if (!center.isFinite() || !std::isfinite(radius) || radius <= 0) return 0;
    btSphereShape sphere(radius);
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    query.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(center)));
    return runOverlap(*impl_, query, layerMask, hitsTriggers(triggers), out);
}

int PhysicsWorld::overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation,
                             std::span<Ref<Collider>> out, uint32_t layerMask,
                             QueryTriggers triggers) {
    syncTransforms();
    if (!center.isFinite() || !halfExtents.isFinite() || !rotation.isFinite()) return 0;
    if (halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0) return 0;
    btBoxShape box(bt(halfExtents));
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(btTransform(bt(rotation.normalized()), bt(center)));
    return runOverlap(*impl_, query, layerMask, hitsTriggers(triggers), out);
}

bool PhysicsWorld::checkBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t layerMask,
                            QueryTriggers triggers) {
    Ref<Collider> one[1];
    return overlapBox(center, halfExtents, rotation, one, layerMask, triggers) > 0;
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, uint32_t layerMask,
                               QueryTriggers triggers) {
    Ref<Collider> one[1];
    return overlapSphere(center, radius, one, layerMask, triggers) > 0;
}

// ------------------------------------------------------------------ cast-moved bodies

void PhysicsWorld::moveCastBodies(float dt) {
    WorldImpl& w = *impl_;
    w.castContacts.clear();
    if (w.castList.empty()) return;
    // Bullet boxes a moving body over its whole step, so the rays see it where the step left it.
    auto& met = w.hitScratch;
    for (BodyState* b : w.castList) {
        Body& body = *b->body;
        btRigidBody& rb = *b->rb;
        SceneObject& o = body.object();
        Vec3 v = vec(rb.getLinearVelocity()) * std::max(0.0f, 1.0f - dt * body.drag_);
        if (body.useGravity_) v += settings_.gravity * dt;
        v += vec(rb.getTotalForce()) * (rb.getInvMass() * dt);
        rb.clearForces();
        v = scale(v, vec(rb.getLinearFactor()));
        if (!v.isFinite()) v = {};
        body.velocityBefore_ = v;

        const Quat rotation = o.rotation();
        if (!o.position().isFinite() || !rotation.isFinite()) {
            if (!b->warnedPose)
                log::warning("Body on '" + o.path() +
                             "': non-finite transform; the cast-moved body stays put");
            b->warnedPose = true;
            body.moveFromSet_ = false;
            continue;
        }
        b->warnedPose = false;
        const Vec3 offset = rotation * b->castOffset;
        const Vec3 now = o.position() + offset;
        const Vec3 from = body.moveFromSet_ ? body.moveFrom_ + offset : now;
        body.moveFromSet_ = false;
        const Vec3 to = now + v * dt;
        Vec3 end = to;
        const Vec3 path = to - from;
        const float length = path.length();
        if (length > 1e-6f && std::isfinite(length) && !b->members.empty()) {
            const Vec3 dir = path / length;
            const float r = b->castRadius;
            // From one radius behind the start (a shape it already touches is met) to one ahead.
            const Vec3 origin = from - dir * r;
            met.clear();
            PathSink sink;
            sink.origin = origin;
            sink.direction = dir;
            sink.passId = b->castStopId;
            sink.met = &met;
            const uint32_t mask = settings_.collisionMatrix[static_cast<size_t>(o.layer())];
            walkRay(w.world, {mask, true, b}, origin, dir, length + 2 * r, sink);
            float reach = length + 2 * r;
            ColliderState* self = b->members[0];
            auto record = [&](ColliderState* other, Vec3 point, Vec3 normalTowardsSelf) {
                ContactRecord c;
                c.a = self;
                c.b = other;
                c.point.point = point;
                c.point.normal = normalTowardsSelf;
                if (c.a->id > c.b->id) {
                    std::swap(c.a, c.b);
                    c.point.normal = -c.point.normal;
                }
                w.castContacts.push_back(c);
            };
            // It goes on through what stopped it for as long as its path still meets that.
            b->castStopId = sink.passed && sink.passedT <= length + 2 * r ? b->castStopId : 0;
            if (sink.solid) {
                b->castStopId = sink.solid->id;
                reach = sink.solidT;
                const Vec3 n = vec(sink.normal).normalized();
                // Back off until the ball of the bounding radius just touches the surface.
                const float back = r / std::max(std::fabs(dot(dir, n)), 0.1f);
                end = origin + dir * std::clamp(sink.solidT - back, r, length + r);
                record(sink.solid, origin + dir * sink.solidT, n);
            }
            // What stopped it last step is gone through, still touched on the way.
            if (sink.passed && sink.passedT <= reach)
                record(sink.passed, origin + dir * sink.passedT,
                       vec(sink.passedNormal).normalized());
            std::sort(met.begin(), met.end(),
                      [](const auto& x, const auto& y) { return x.collider->id < y.collider->id; });
            for (const auto& m : met)
                if (m.fraction <= reach) record(m.collider, origin + dir * m.fraction, -dir);
        }
        rb.setLinearVelocity(bt(v));
        if (!samePoint(end, now)) o.setPosition(end - offset);
        rb.setWorldTransform(btTransform(bt(rotation), bt(end - offset + rotation * b->comScaled)));
        b->poseVersion = o.poseVersion();
    }
}

}  // namespace grit
