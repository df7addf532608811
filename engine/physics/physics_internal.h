#pragma once
// Bullet-side state of the world. Included by the physics sources (and benchmarks) only: game
// code never sees Bullet types.
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/physics_world.h"

namespace grit::physics_detail {

inline btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline btQuaternion bt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Vec3 vec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline Quat quat(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

// btCollisionObject::getUserIndex2() tells which state the user pointer holds.
enum ObjectKind : int { kForeign = -1, kBodyObject = 1, kColliderObject = 2 };
// btCollisionObject::getUserIndex() flags, read by the pair filter and queries.
enum ObjectFlags : int { kHasBody = 1, kDynamic = 2, kTrigger = 4 };

struct BodyState;

/// Size of a collider's primitive after the object's scale.
struct ShapeDims {
    Vec3 half;  // box
    float radius = 0;
    float height = 0;  // capsule, caps included
};

struct ColliderState {
    Collider* collider = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionObject> object;  // when standalone (static, trigger or mesh)
    BodyState* body = nullptr;                  // moves with this body (member or trigger)
    int childIndex = -1;
    bool dirty = false;
    bool valid = false;
    bool inWorld = false;
    bool warnedPose = false;
    bool listens = false;     // a live component of its object (or body object) takes collisions
    uint64_t listenStep = 0;  // step `listens` was worked out for
    uint32_t poseVersion = 0;
    int layer = -1;
    Vec3 scale{1, 1, 1};
};

struct BodyState {
    Body* body = nullptr;
    uint64_t id = 0;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderState*> members;   // solid colliders; index = compound child index
    std::vector<ColliderState*> triggers;  // trigger colliders moving with the body
    PhysicsMaterial material;
    Vec3 comScaled;  // centre of mass offset in the object's axes, scale applied
    Vec3 scale{1, 1, 1};
    bool dirty = false;
    bool inWorld = false;
    bool warnedPose = false;
    uint32_t poseVersion = 0;
    int layer = -1;
    int depth = 0;            // in the object hierarchy: parents write their pose back first
    bool cast = false;        // moved by casts: built, but kept out of Bullet's world
    float castRadius = 0;     // bounding radius of the shape, about castOffset
    Vec3 castOffset;          // traced point in the object's axes (scaled)
    uint64_t castStopId = 0;  // collider that stopped it last step: it passes through it now
};

struct PairState {
    Ref<Collider> a, b;  // a has the lower component id
    uint64_t idA = 0, idB = 0;
    bool trigger = false;
    bool injected = false;
    uint64_t step = 0;
};

/// Pairs of colliders worth testing: layers agree, not parts of one body, at least one moves.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

struct ContactRecord {
    ColliderState* a = nullptr;  // lower component id
    ColliderState* b = nullptr;
    ContactPoint point;  // normal towards a
    Vec3 impulseOnA;
};

enum class EventKind : uint8_t {
    TriggerEnter,
    TriggerStay,
    TriggerExit,
    CollisionEnter,
    CollisionStay
};

struct PendingEvent {
    EventKind kind;
    Ref<Collider> a, b;
    uint64_t idA = 0, idB = 0, objA = 0, objB = 0;
    size_t firstContact = 0, contactCount = 0;
    Vec3 relativeVelocity;  // a minus b
    Vec3 impulseOnA;
};

struct WorldImpl {
    WorldImpl();
    ~WorldImpl();
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    std::unordered_map<const Collider*, std::unique_ptr<ColliderState>> colliders;
    std::unordered_map<const Body*, std::unique_ptr<BodyState>> bodies;
    // Entries of colliders and bodies that left the world, states cleared, for the next ones
    // (pooled projectiles switch on and off all through a fight).
    std::vector<decltype(colliders)::node_type> spareColliders;
    std::vector<decltype(bodies)::node_type> spareBodies;
    std::vector<ColliderState*> orphanScratch;
    std::vector<BodyState*> rebuilding;     // the dirty bodies a structure sync works through
    std::vector<ColliderState*> resyncing;  // and its dirty colliders
    std::vector<BodyState*> bodyList;        // bodies in the world
    std::vector<BodyState*> castList;        // cast-moved bodies, by id
    std::vector<ColliderState*> standalone;  // standalone colliders in the world
    std::vector<ColliderState*> dirtyColliders;
    std::vector<BodyState*> dirtyBodies;
    std::vector<WheelCollider*> wheels;  // by component id
    using PairMap = std::map<std::pair<uint64_t, uint64_t>, PairState>;
    PairMap pairs;
    std::vector<PairMap::node_type> spareNodes;  // nodes of ended pairs, for the next ones
    std::deque<std::vector<PairState>> endedScratch;  // per nesting level of collider removal
    size_t endedDepth = 0;
    std::vector<Collider*> colliderScratch;

    /// Adds a pair, reusing the node of an ended one (contacts come and go every step).
    PairMap::iterator addPair(std::pair<uint64_t, uint64_t> key, const PairState& p) {
        if (spareNodes.empty()) return pairs.emplace(key, p).first;
        PairMap::node_type node = std::move(spareNodes.back());
        spareNodes.pop_back();
        node.key() = key;
        node.mapped() = p;
        return pairs.insert(std::move(node)).position;
    }
    /// Ends a pair, keeping its node; returns the next one.
    PairMap::iterator erasePair(PairMap::iterator it) {
        auto next = std::next(it);
        spareNodes.push_back(pairs.extract(it));
        return next;
    }
    std::vector<ContactRecord> contacts;
    std::vector<ContactRecord> castContacts;  // found by this step's cast-moved bodies
    std::vector<ContactRecord> sortedContacts;
    std::vector<std::tuple<uint64_t, uint64_t, uint32_t>> contactOrder;
    std::vector<PendingEvent> events;
    std::vector<ContactPoint> eventContacts;
    std::vector<ContactPoint> flipped;
    // Query scratch, reused so queries do not allocate once warm.
    struct RayHitScratch {
        float fraction;
        ColliderState* collider;
        btVector3 normal;
    };
    std::vector<RayHitScratch> hitScratch;
    std::vector<RaycastHit> rayScratch;
    std::vector<ColliderState*> overlapScratch;
    uint64_t stepIndex = 0;
    uint64_t scannedEpoch = 0;  // engine pose epoch of the last full transform scan
    bool scannedEpochValid = false;
    bool structureDirty = false;
    bool delivering = false;
};

inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(bt(q), bt(p));
}
inline bool finitePose(const Pose& p) {
    return p.position.isFinite() && p.rotation.isFinite() && p.scale.isFinite();
}
inline Vec3 absVec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
inline int collideMask(const PhysicsSettings& s, int layer) {
    return static_cast<int>(s.collisionMatrix[static_cast<size_t>(layer)]);
}
/// "BoxCollider on 'path'", for warnings.
std::string describe(const Component& c);
/// The body's own (nearest live) Body above or on an object.
Body* liveBodyAbove(SceneObject* o);
/// liveBodyAbove for many colliders at once: an object with thousands of colliders is searched
/// once, not once per collider.
class BodyAboveCache {
  public:
    Body* of(SceneObject* o) {
        auto [it, fresh] = known_.try_emplace(o, nullptr);
        if (fresh) it->second = liveBodyAbove(o);
        return it->second;
    }

  private:
    std::unordered_map<const SceneObject*, Body*> known_;
};
/// Takes a collider out of Bullet and out of its body (which is marked for a rebuild).
void detachCollider(WorldImpl& w, ColliderState& s);
/// Moves a standalone collider's Bullet object to its object's pose.
void placeStandalone(ColliderState& s);

/// Trigger exit to both sides (the lower object id first).
void deliverTriggerExitBoth(Collider& a, Collider& b);
/// The collider a manifold point or query hit refers to (a compound child by index).
ColliderState* resolveCollider(const btCollisionObject* o, int index);

/// Bullet world under a PhysicsWorld, for benchmarks that compare against plain Bullet calls.
inline btDiscreteDynamicsWorld& bulletWorld(PhysicsWorld& w) {
    return w.impl().world;
}

}  // namespace grit::physics_detail
