// Ray, line, sphere-cast and overlap queries. Results are ordered by distance, then object id,
// then collider id, so equal runs give equal answers.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_walk.h"
#include "engine/physics/sphere_sweep.h"

namespace grit {

using namespace physics_detail;

namespace {

// Lets later hits at the same fraction through, so ties go to the lower object id.
btScalar tieSlack(float f) {
    // A best hit at 0.5 leaves the limit at 0.500001, so an equal hit on another collider is still
    // reported and can be compared by id. The cap keeps the limit within the cast.
    return std::min(1.0f, f + 1e-6f);
}

// For a compound, Bullet reports the child index in the triangle index field, which is what
// resolveCollider needs to find the member. Without shape info there is no part to name, hence -1.
int childIndexOf(const btCollisionWorld::LocalShapeInfo* info) {
    return info ? info->m_triangleIndex : -1;
}

// Keeps one hit while walkRay reports candidates in whatever order it meets them. best stays null
// until something is hit, so callers must test it before reading bestT or normal.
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
    // Holds one entry per collider, found by linear search. Triangles of one mesh hit at 5 and
    // then at 3 leave a single entry at 3.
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

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    QueryFilter filter;
    Vec3 origin;
    // Hits at or below this fraction count as contact at the start and are dropped.
    float minFraction = 0;
    ColliderState* best = nullptr;
    // Above the 0 to 1 range of real fractions, so the first accepted hit is not held back by it.
    float bestFraction = 2;
    btVector3 bestNormal, bestPoint;

    // Replaces Bullet's group and mask test, so the query filter alone decides.
    bool needsCollision(btBroadphaseProxy* p) const override { return filter.acceptProxy(p); }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        ColliderState* s =
            resolveCollider(r.m_hitCollisionObject, childIndexOf(r.m_localShapeInfo));
        // Shapes the sphere already overlaps at the start are not hits.
        if (!filter.acceptCollider(s) || r.m_hitFraction <= minFraction ||
            s->collider->containsPoint(origin))
            return m_closestHitFraction;
        // Rejected hits have already returned with the limit unchanged, so a collider around the
        // start does not hide those further along.
        if (better(r.m_hitFraction, s, bestFraction, best)) {
            best = s;
            bestFraction = r.m_hitFraction;
            // Bullet may give the normal in the hit object's axes; it is then turned into world
            // axes by that object's rotation.
            bestNormal = normalInWorld ? r.m_hitNormalLocal
                                       : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                             r.m_hitNormalLocal;
            bestPoint = r.m_hitPointLocal;
            // Narrows the search for the rest of the walk, with the slack that lets ties through.
            m_closestHitFraction = tieSlack(bestFraction);
        }
        return m_closestHitFraction;
    }
};

// The broadphase walk of a sphere cast: boxes met in closed form when asked, every other shape
// by Bullet's own sweep, and both results go to the same closest-hit callback.
struct SphereSweep : btBroadphaseRayCallback {
    ClosestSweep* result = nullptr;
    btSphereShape* sphere = nullptr;
    btTransform from, to;
    btVector3 dir;
    float length = 0, radius = 0;
    bool closedForm = false;

    // Fills the base-class fields the broadphase reads while walking its tree, so dir and length
    // must be set first. A zero component gets a huge inverse instead of a division by zero: dir
    // (0,0,-1) gives an inverse z of -1 and signs 0, 0, 1.
    void begin() {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? BT_LARGE_FLOAT : 1.0f / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        // dir has unit length, so the ray parameter is a distance.
        m_lambda_max = length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!result->needsCollision(const_cast<btBroadphaseProxy*>(proxy))) return true;
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const btCollisionShape* shape = co->getCollisionShape();
        // Only an object whose whole shape is a box takes the short path. A box inside a compound
        // reports the compound's type and goes through Bullet's sweep.
        if (!closedForm || shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
            btCollisionWorld::objectQuerySingle(sphere, from, to,
                                                const_cast<btCollisionObject*>(co), shape,
                                                co->getWorldTransform(), *result, 0);
            return true;
        }
        SweepHit hit;
        if (!sweepSphereBox(*static_cast<const btBoxShape*>(shape), co->getWorldTransform(),
                            from.getOrigin(), dir, length, radius, hit))
            return true;
        // Turned into a fraction of the cast so it compares directly with Bullet's results: 4
        // units along a cast of 10 is 0.4.
        const float fraction = hit.distance / length;
        // The limit already includes the tie slack, so a box at the same fraction as the best hit
        // still reaches the id comparison.
        if (fraction >= result->m_closestHitFraction) return true;
        // No shape info is passed because a plain box has no children; the true below marks the
        // normal as already in world axes.
        btCollisionWorld::LocalConvexResult r(co, nullptr, hit.normal, hit.point, fraction);
        result->addSingleResult(r, true);
        return true;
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
        // Bullet also reports points that are near but still apart. Only touching (0) or
        // penetrating (negative) ones count.
        if (cp.getDistance() > 0) return 0;
        // The query object can arrive on either side of the pair, and the child index must come
        // from the same side as the other object.
        bool firstIsQuery = w0->getCollisionObject() == query;
        const btCollisionObject* other =
            firstIsQuery ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderState* s = resolveCollider(other, firstIsQuery ? i1 : i0);
        if (!filter.acceptCollider(s)) return 0;
        // One collider can yield several contact points but is listed once.
        if (std::find(found->begin(), found->end(), s) == found->end()) found->push_back(s);
        return 0;
    }
};

// s must not be null. The body is null for a collider that does not move with one.
void fillHit(RaycastHit& hit, ColliderState* s, Vec3 point, Vec3 normal, float distance) {
    hit.point = point;
    hit.normal = normal.normalized();
    hit.distance = distance;
    hit.collider = s->collider;
    hit.object = &s->collider->object();
    hit.body = s->body ? s->body->body : nullptr;
}

// Adjusts dir and maxDistance in place: (0,0,5) becomes (0,0,1), so distances along the ray are in
// world units. NaN needs its own test because it would pass the <= 0 comparison, while an infinite
// length is accepted and capped.
bool validRay(Vec3 origin, Vec3& dir, float& maxDistance) {
    if (!origin.isFinite() || !dir.isFinite() || std::isnan(maxDistance) || maxDistance <= 0)
        return false;
    dir = dir.normalized();
    if (dir.lengthSquared() == 0) return false;
    maxDistance = std::min(maxDistance, 1e6f);  // "infinite" rays end far beyond any scene
    return true;
}

// Sorts before cutting, so a short buffer gets the lowest ids whatever order Bullet found them in.
// Returns the number written, not found: five colliders and room for three give 3, and an empty
// buffer gives 0.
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

// Does not sync transforms itself; raycast does so before calling it. hit is cleared first, so a
// miss or an invalid ray leaves it in its default state. skip is passed on to the query filter.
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
    // Objects moved since the last sync must be placed in Bullet first, or the ray would meet them
    // at their old poses.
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
    // Both scratch vectors belong to the world and are overwritten by the next call; the caller's
    // span receives copies.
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
        // Despite the field's name this is a distance: the sink stores the walk's t, and it
        // multiplies a unit direction here.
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
    // Cutting after the sort keeps the nearest hits: six found with room for four drops the two
    // farthest.
    size_t n = std::min(results.size(), hits.size());
    std::copy_n(results.begin(), n, hits.begin());
    return static_cast<int>(n);
}

bool PhysicsWorld::linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask,
                            QueryTriggers triggers) {
    hit = {};
    Vec3 d = to - from;
    float len = d.length();
    // Written this way to reject NaN as well as a zero length, before the division below. From
    // (0,0,0) to (0,3,4) casts 5 units along (0,0.6,0.8).
    if (!(len > 0)) return false;
    return raycast(from, d / len, len, hit, layerMask, triggers);
}

// Sweeps through the broadphase with a SphereSweep that feeds one ClosestSweep, so the solver
// choice changes only how plain boxes are met, not how hits are filtered or ranked.
bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                              RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers,
                              SweepSolver solver) {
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
    // A fixed distance of 1e-5 units expressed as a fraction, so the threshold does not grow with
    // the cast: for 10 units it is 1e-6.
    cb.minFraction = 1e-5f / maxDistance;
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = -1;
    SphereSweep sweep;
    sweep.result = &cb;
    sweep.sphere = &sphere;
    sweep.from = btTransform(btQuaternion::getIdentity(), bt(origin));
    sweep.to = btTransform(btQuaternion::getIdentity(), bt(to));
    sweep.dir = bt(dir);
    sweep.length = maxDistance;
    sweep.radius = radius;
    sweep.closedForm = solver == SweepSolver::ClosedForm;
    // Must follow the assignments of dir and length, which it reads.
    sweep.begin();
    // Widens the broadphase ray to the sphere's size; otherwise objects within a radius of the
    // centre line, but not on it, would be missed.
    const btVector3 reach(radius, radius, radius);
    impl_->world.getBroadphase()->rayTest(sweep.from.getOrigin(), sweep.to.getOrigin(), sweep,
                                          -reach, reach);
    if (!cb.best) return false;
    // The distance is how far the sphere's centre travels before touching, not the distance to the
    // contact point.
    fillHit(hit, cb.best, vec(cb.bestPoint), vec(cb.bestNormal), cb.bestFraction * maxDistance);
    return true;
}

namespace {
// Every collider touching `query` that passes the filter, written into the caller's buffer.
int runOverlap(physics_detail::WorldImpl& impl, btCollisionObject& query, uint32_t layerMask,
               bool triggers, std::span<Ref<Collider>> out) {
    // Shared by the world's overlap queries, so its contents last only until the next one.
    auto& found = impl.overlapScratch;
    found.clear();
    Overlaps cb;
    cb.filter = {layerMask, triggers, nullptr};
    cb.query = &query;
    cb.found = &found;
    cb.m_collisionFilterGroup = -1;
    cb.m_collisionFilterMask = -1;
    // The query object is only tested against the world, never added to it, so it and its shape
    // can live on the caller's stack.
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
    // Each half extent must be positive; a box flattened to zero on one axis finds nothing.
    if (halfExtents.x <= 0 || halfExtents.y <= 0 || halfExtents.z <= 0) return 0;
    btBoxShape box(bt(halfExtents));
    btCollisionObject query;
    query.setCollisionShape(&box);
    query.setWorldTransform(btTransform(bt(rotation.normalized()), bt(center)));
    return runOverlap(*impl_, query, layerMask, hitsTriggers(triggers), out);
}

bool PhysicsWorld::checkBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t layerMask,
                            QueryTriggers triggers) {
    // One slot is enough for a yes or no, but it cannot be zero slots: the count returned is
    // capped by the buffer's size.
    Ref<Collider> one[1];
    return overlapBox(center, halfExtents, rotation, one, layerMask, triggers) > 0;
}

// Invalid input also gives false, since overlapSphere then returns 0.
bool PhysicsWorld::checkSphere(Vec3 center, float radius, uint32_t layerMask,
                               QueryTriggers triggers) {
    Ref<Collider> one[1];
    return overlapSphere(center, radius, one, layerMask, triggers) > 0;
}

}  // namespace grit
