#include "engine/physics/physics_world.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace grit {

using namespace physics_detail;

namespace {

constexpr float kMinMass = 1e-3f;

// ------------------------------------------------------------------ materials

const PhysicsMaterial* materialOf(const btCollisionObject* o) {
    if (o->getUserIndex2() == kBodyObject)
        return &static_cast<BodyState*>(o->getUserPointer())->material;
    if (o->getUserIndex2() == kColliderObject)
        return &static_cast<ColliderState*>(o->getUserPointer())->collider->material();
    return nullptr;
}

btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicsMaterial* ma = materialOf(a);
    const PhysicsMaterial* mb = materialOf(b);
    if (!ma || !mb)
        return btClamped(a->getFriction() * b->getFriction(), btScalar(-10), btScalar(10));
    return combineMaterialValue(ma->friction, ma->frictionCombine, mb->friction,
                                mb->frictionCombine);
}

btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    const PhysicsMaterial* ma = materialOf(a);
    const PhysicsMaterial* mb = materialOf(b);
    if (!ma || !mb) return a->getRestitution() * b->getRestitution();
    return combineMaterialValue(ma->bounciness, ma->bounceCombine, mb->bounciness,
                                mb->bounceCombine);
}

// ------------------------------------------------------------------ helpers

bool finitePose(const Pose& p) {
    return p.position.isFinite() && p.rotation.isFinite() && p.scale.isFinite();
}

Vec3 absVec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

std::string describe(const Component& c) {
    return c.type().name + " on '" + c.object().path() + "'";
}

/// The primitive's size after scale; false (with a warning) when it cannot take part.
bool shapeDims(const Collider& c, Vec3 scaleAbs, ShapeDims& d) {
    auto bad = [&](const char* why) {
        log::warning(describe(c) + ": " + why + "; collider left out of the world");
        return false;
    };
    switch (c.shape()) {
        case ColliderShape::Box: {
            Vec3 s = static_cast<const BoxCollider&>(c).size();
            if (!s.isFinite() || s.x <= 0 || s.y <= 0 || s.z <= 0)
                return bad("box size must be positive and finite");
            d.half = scale(s, scaleAbs) * 0.5f;
            break;
        }
        case ColliderShape::Sphere: {
            float r = static_cast<const SphereCollider&>(c).radius();
            if (!std::isfinite(r) || r <= 0)
                return bad("sphere radius must be positive and finite");
            d.radius = r * std::max({scaleAbs.x, scaleAbs.y, scaleAbs.z});
            break;
        }
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            if (!std::isfinite(cap.radius()) || cap.radius() <= 0)
                return bad("capsule radius must be positive and finite");
            if (!std::isfinite(cap.height()) || cap.height() < 0)
                return bad("capsule height must not be negative");
            d.radius = cap.radius() * std::max(scaleAbs.x, scaleAbs.z);
            d.height = std::max(cap.height() * scaleAbs.y, 2 * d.radius);
            break;
        }
        case ColliderShape::Mesh:
            break;
    }
    if (c.shape() != ColliderShape::Mesh &&
        (d.half.x < 0 || d.radius < 0 ||
         (c.shape() == ColliderShape::Box && (d.half.x <= 0 || d.half.y <= 0 || d.half.z <= 0))))
        return bad("scale flattens the shape");
    if (c.shape() == ColliderShape::Sphere && d.radius <= 0) return bad("scale flattens the shape");
    return true;
}

std::unique_ptr<btCollisionShape> makePrimitive(const Collider& c, const ShapeDims& d) {
    switch (c.shape()) {
        case ColliderShape::Box:
            return std::make_unique<btBoxShape>(bt(d.half));
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(d.radius);
        case ColliderShape::Capsule:
            return std::make_unique<btCapsuleShape>(d.radius, d.height - 2 * d.radius);
        default:
            return nullptr;
    }
}

btTransform toBt(Vec3 p, Quat q) {
    return btTransform(bt(q), bt(p));
}

/// The body's own (nearest live) Body above or on an object.
Body* liveBodyAbove(SceneObject* o) {
    for (; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* b = dynamic_cast<Body*>(c.get()); b && b->isLive()) return b;
    return nullptr;
}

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

}  // namespace

float combineMaterialValue(float a, CombineRule ra, float b, CombineRule rb) {
    switch (std::max(ra, rb)) {
        case CombineRule::Average:
            return (a + b) * 0.5f;
        case CombineRule::Minimum:
            return std::min(a, b);
        case CombineRule::Multiply:
            return a * b;
        case CombineRule::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

namespace physics_detail {

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    if (o0->getUserIndex2() == kForeign || o1->getUserIndex2() == kForeign) return true;
    auto bodyOf = [](btCollisionObject* o) -> BodyState* {
        return o->getUserIndex2() == kBodyObject
                   ? static_cast<BodyState*>(o->getUserPointer())
                   : static_cast<ColliderState*>(o->getUserPointer())->body;
    };
    BodyState* b0 = bodyOf(o0);
    BodyState* b1 = bodyOf(o1);
    if (b0 && b0 == b1) return false;
    int f0 = o0->getUserIndex(), f1 = o1->getUserIndex();
    if ((f0 | f1) & kTrigger) return ((f0 | f1) & kHasBody) != 0;
    return ((f0 | f1) & kDynamic) != 0;
}

WorldImpl::WorldImpl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static objects are moved by us only; their boxes are refreshed when they move.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_splitImpulse = 1;
    gCalculateCombinedFrictionCallback = &combinedFriction;
    gCalculateCombinedRestitutionCallback = &combinedRestitution;
}

WorldImpl::~WorldImpl() {
    for (auto& [c, s] : colliders)
        if (s->object && s->inWorld) world.removeCollisionObject(s->object.get());
    for (auto& [b, s] : bodies)
        if (s->rb && s->inWorld) world.removeRigidBody(s->rb.get());
}

}  // namespace physics_detail

// ====================================================================== world

PhysicsWorld::PhysicsWorld(Engine& engine, PhysicsSettings settings)
    : engine_(engine), settings_(std::move(settings)), impl_(std::make_unique<WorldImpl>()) {
    impl_->world.setGravity(bt(settings_.gravity));
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& [c, s] : impl_->colliders)
        const_cast<Collider*>(c)->state_ = nullptr;
    for (auto& [b, s] : impl_->bodies)
        const_cast<Body*>(b)->state_ = nullptr;
}

void PhysicsWorld::setSettings(const PhysicsSettings& s) {
    settings_ = s;
    setGravity(s.gravity);
    for (auto& [c, st] : impl_->colliders)
        st->layer = -1;  // re-filter on the next sync
    for (auto& [b, st] : impl_->bodies)
        st->layer = -1;
    impl_->scannedEpochValid = false;
}

void PhysicsWorld::setGravity(Vec3 g) {
    if (!g.isFinite()) {
        log::warning("Physics: non-finite gravity ignored");
        return;
    }
    settings_.gravity = g;
    impl_->world.setGravity(bt(g));
    for (BodyState* b : impl_->bodyList)
        if (b->rb && b->body->useGravity() && !b->body->isKinematic()) {
            b->rb->setGravity(bt(g));
            b->rb->activate(true);
        }
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodyList.size() + impl_->castList.size());
}

int PhysicsWorld::colliderCount() const {
    int n = static_cast<int>(impl_->standalone.size());
    for (BodyState* b : impl_->bodyList)
        n += static_cast<int>(b->members.size());
    for (BodyState* b : impl_->castList)
        n += static_cast<int>(b->members.size());
    return n;
}

// ------------------------------------------------------------------ registration

void PhysicsWorld::colliderChanged(Collider& c) {
    auto& slot = impl_->colliders[&c];
    if (!slot) {
        slot = std::make_unique<ColliderState>();
        slot->collider = &c;
        slot->id = c.id();
        c.state_ = slot.get();
    }
    if (!slot->dirty) {
        slot->dirty = true;
        impl_->dirtyColliders.push_back(slot.get());
    }
    impl_->structureDirty = true;
}

namespace {

void detachCollider(WorldImpl& w, ColliderState& s) {
    if (s.object && s.inWorld) {
        w.world.removeCollisionObject(s.object.get());
        std::erase(w.standalone, &s);
    }
    s.inWorld = false;
    if (s.body) {
        BodyState* b = s.body;
        std::erase(b->members, &s);
        std::erase(b->triggers, &s);
        if (!b->dirty) {
            b->dirty = true;
            w.dirtyBodies.push_back(b);
        }
        w.structureDirty = true;
        s.body = nullptr;
    }
    s.childIndex = -1;
}

}  // namespace

void PhysicsWorld::colliderRemoved(Collider& c) {
    auto it = impl_->colliders.find(&c);
    if (it == impl_->colliders.end()) return;
    std::unique_ptr<ColliderState> state = std::move(it->second);
    impl_->colliders.erase(it);
    c.state_ = nullptr;
    detachCollider(*impl_, *state);
    std::erase(impl_->dirtyColliders, state.get());

    // Leaving the world ends its trigger overlaps now: the other side hears the exit while this
    // collider still exists.
    std::vector<PairState> ended;
    for (auto p = impl_->pairs.begin(); p != impl_->pairs.end();) {
        if (p->second.idA == state->id || p->second.idB == state->id) {
            if (p->second.trigger) ended.push_back(p->second);
            p = impl_->pairs.erase(p);
        } else {
            ++p;
        }
    }
    for (PairState& p : ended) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b) continue;
        deliverTriggerExitBoth(*a, *b);
    }
}

void PhysicsWorld::bodyChanged(Body& b) {
    auto& slot = impl_->bodies[&b];
    bool fresh = !slot;
    if (fresh) {
        slot = std::make_unique<BodyState>();
        slot->body = &b;
        slot->id = b.id();
        b.state_ = slot.get();
    }
    if (!slot->dirty) {
        slot->dirty = true;
        impl_->dirtyBodies.push_back(slot.get());
    }
    impl_->structureDirty = true;
    if (fresh) {
        // Colliders below may now belong to this body.
        std::vector<Collider*> below;
        b.object().getComponentsInChildren(below, true);
        for (Collider* c : below)
            if (c->isLive()) colliderChanged(*c);
    }
}

void PhysicsWorld::bodyRemoved(Body& b) {
    auto it = impl_->bodies.find(&b);
    if (it == impl_->bodies.end()) return;
    std::unique_ptr<BodyState> state = std::move(it->second);
    impl_->bodies.erase(it);
    b.state_ = nullptr;
    if (state->rb) {
        b.pendingVelocity_ = vec(state->rb->getLinearVelocity());
        b.pendingAngular_ = vec(state->rb->getAngularVelocity());
        if (state->inWorld && !state->cast) impl_->world.removeRigidBody(state->rb.get());
    }
    if (state->cast)
        std::erase(impl_->castList, state.get());
    else
        std::erase(impl_->bodyList, state.get());
    std::erase(impl_->dirtyBodies, state.get());
    std::vector<ColliderState*> orphans = state->members;
    orphans.insert(orphans.end(), state->triggers.begin(), state->triggers.end());
    for (ColliderState* s : orphans) {
        s->body = nullptr;
        s->childIndex = -1;
        s->inWorld = s->object != nullptr && s->inWorld;
        colliderChanged(*s->collider);
    }
}

void PhysicsWorld::wheelAdded(WheelCollider& w) {
    auto& list = impl_->wheels;
    if (std::find(list.begin(), list.end(), &w) != list.end()) return;
    auto at = std::lower_bound(
        list.begin(), list.end(), &w,
        [](const WheelCollider* a, const WheelCollider* b) { return a->id() < b->id(); });
    list.insert(at, &w);
}

void PhysicsWorld::wheelRemoved(WheelCollider& w) {
    std::erase(impl_->wheels, &w);
}

// ------------------------------------------------------------------ building

namespace {

int collideMask(const PhysicsSettings& s, int layer) {
    return static_cast<int>(s.collisionMatrix[static_cast<size_t>(layer)]);
}

void addStandalone(WorldImpl& w, const PhysicsSettings& settings, ColliderState& s) {
    Collider& c = *s.collider;
    SceneObject& o = c.object();
    s.layer = o.layer();
    int flags = c.isTrigger() ? kTrigger : 0;
    if (s.body) {
        flags |= kHasBody;
        if (!s.body->body->isKinematic()) flags |= kDynamic;
    }
    s.object->setUserIndex(flags);
    int cf = btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger()) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(cf);
    // Objects that move with a body stay awake so they are tested against static colliders too.
    s.object->forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    w.world.addCollisionObject(s.object.get(), static_cast<int>(1u << s.layer),
                               collideMask(settings, s.layer));
    s.inWorld = true;
    w.standalone.push_back(&s);
}

void placeStandalone(ColliderState& s) {
    const Pose& p = s.collider->object().worldPose();
    s.object->setWorldTransform(toBt(p.transformPoint(s.collider->center()), p.rotation));
    s.poseVersion = s.collider->object().poseVersion();
}

bool buildStandalone(WorldImpl& w, const PhysicsSettings& settings, ColliderState& s) {
    Collider& c = *s.collider;
    const Pose& pose = c.object().worldPose();
    if (!finitePose(pose)) {
        log::warning(describe(c) + ": non-finite transform; collider left out of the world");
        return false;
    }
    s.scale = pose.scale;
    s.shape.reset();
    s.mesh.reset();
    if (c.shape() == ColliderShape::Mesh) {
        auto& m = static_cast<MeshCollider&>(c);
        const auto& v = m.vertices();
        const auto& idx = m.indices();
        if (idx.size() < 3 || idx.size() % 3 != 0) {
            log::warning(describe(c) + ": mesh has no triangles; collider left out of the world");
            return false;
        }
        for (const Vec3& p : v)
            if (!p.isFinite()) {
                log::warning(describe(c) + ": non-finite vertex; collider left out of the world");
                return false;
            }
        auto mesh = std::make_unique<btTriangleMesh>();
        Vec3 sc = pose.scale;
        int kept = 0;
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            int a = idx[i], b = idx[i + 1], d = idx[i + 2];
            int n = static_cast<int>(v.size());
            if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) {
                log::warning(describe(c) +
                             ": triangle index out of range; collider left out of "
                             "the world");
                return false;
            }
            Vec3 pa = scale(v[a], sc), pb = scale(v[b], sc), pd = scale(v[d], sc);
            if (cross(pb - pa, pd - pa).lengthSquared() <= 1e-12f) continue;  // degenerate
            mesh->addTriangle(bt(pa), bt(pb), bt(pd), false);
            ++kept;
        }
        if (kept == 0) {
            log::warning(describe(c) + ": mesh has no triangles; collider left out of the world");
            return false;
        }
        s.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        s.mesh = std::move(mesh);
    } else {
        ShapeDims d;
        if (!shapeDims(c, absVec(pose.scale), d)) return false;
        s.shape = makePrimitive(c, d);
    }
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setUserPointer(&s);
    s.object->setUserIndex2(kColliderObject);
    s.object->setFriction(c.material().friction);
    s.object->setRestitution(c.material().bounciness);
    placeStandalone(s);
    addStandalone(w, settings, s);
    w.world.updateSingleAabb(s.object.get());
    return true;
}

}  // namespace

void PhysicsWorld::syncTransforms() {
    WorldImpl& w = *impl_;
    if (w.structureDirty) {
        w.structureDirty = false;
        std::vector<ColliderState*> dirty;
        dirty.swap(w.dirtyColliders);
        std::sort(dirty.begin(), dirty.end(),
                  [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
        BodyAboveCache bodyAbove;
        for (ColliderState* s : dirty) {
            s->dirty = false;
            detachCollider(w, *s);
            Collider& c = *s->collider;
            if (!c.isLive()) continue;
            Body* above = bodyAbove.of(&c.object());
            Body* body = c.shape() == ColliderShape::Mesh ? nullptr : above;
            if (c.shape() == ColliderShape::Mesh && above && !s->valid) {
                log::warning(describe(c) +
                             ": mesh colliders are static; it follows its object "
                             "and does not move the body");
            }
            BodyState* b = nullptr;
            if (body) {
                if (!body->state_) bodyChanged(*body);
                b = body->state_;
            }
            if (b && !c.isTrigger()) {
                ShapeDims d;
                if (!shapeDims(c, absVec(c.object().lossyScale()), d)) continue;
                s->body = b;
                b->members.push_back(s);
                if (!b->dirty) {
                    b->dirty = true;
                    w.dirtyBodies.push_back(b);
                }
                s->valid = true;
                continue;
            }
            s->body = b;
            if (b) b->triggers.push_back(s);
            s->valid = buildStandalone(w, settings_, *s);
            if (!s->valid && b) std::erase(b->triggers, s);
            if (!s->valid) s->body = nullptr;
        }
        std::vector<BodyState*> bodies;
        bodies.swap(w.dirtyBodies);
        std::sort(bodies.begin(), bodies.end(),
                  [](const BodyState* a, const BodyState* b) { return a->id < b->id; });
        for (BodyState* b : bodies) {
            b->dirty = false;
            rebuildBody(*b);
        }
        if (!bodies.empty()) {
            auto byId = [](const BodyState* x, const BodyState* y) { return x->id < y->id; };
            std::sort(w.bodyList.begin(), w.bodyList.end(), byId);
            std::sort(w.castList.begin(), w.castList.end(), byId);
        }
        w.structureDirty = !w.dirtyColliders.empty() || !w.dirtyBodies.empty();
        if (w.structureDirty) syncTransforms();
    }
    syncPoses();
}

void PhysicsWorld::rebuildBody(BodyState& b) {
    WorldImpl& w = *impl_;
    Body& body = *b.body;
    SceneObject& o = body.object();
    btVector3 keepV(0, 0, 0), keepW(0, 0, 0);
    bool had = b.rb != nullptr;
    if (b.rb) {
        keepV = b.rb->getLinearVelocity();
        keepW = b.rb->getAngularVelocity();
        if (b.inWorld && b.cast) {
            std::erase(w.castList, &b);
        } else if (b.inWorld) {
            w.world.removeRigidBody(b.rb.get());
            std::erase(w.bodyList, &b);
        }
    }
    b.inWorld = false;
    b.cast = false;
    if (!body.isLive()) return;
    const Pose& pose = o.worldPose();
    if (!finitePose(pose)) {
        log::warning(describe(body) + ": non-finite transform; body left out of the world");
        return;
    }
    float mass = body.mass_;
    if (!std::isfinite(mass)) {
        log::warning(describe(body) + ": non-finite mass, using 1");
        mass = body.mass_ = 1;
    } else if (mass <= 0 && !body.isKinematic_) {
        log::warning(describe(body) + ": mass must be positive, clamped to " +
                     std::to_string(kMinMass));
        mass = body.mass_ = kMinMass;
    }
    mass = std::max(mass, kMinMass);

    std::sort(b.members.begin(), b.members.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
    b.scale = pose.scale;
    b.comScaled = scale(body.centerOfMass_, pose.scale);
    Vec3 comWorld = pose.position + pose.rotation * b.comScaled;
    Quat inv = pose.rotation.inverse();

    b.compound.reset();
    btCollisionShape* shape = nullptr;
    b.material = {};
    std::vector<ColliderState*> kept;
    for (ColliderState* s : b.members) {
        Collider& c = *s->collider;
        const Pose& cp = c.object().worldPose();
        ShapeDims d;
        if (!finitePose(cp) || !shapeDims(c, absVec(cp.scale), d)) {
            s->body = nullptr;
            s->valid = false;
            continue;
        }
        s->shape = makePrimitive(c, d);
        s->scale = cp.scale;
        kept.push_back(s);
    }
    b.members = kept;
    for (size_t i = 0; i < b.members.size(); ++i)
        b.members[i]->childIndex = static_cast<int>(i);
    if (!b.members.empty()) {
        // The collider on the body's own object sets the body's material, else the first one.
        b.material = b.members[0]->collider->material();
        for (ColliderState* s : b.members)
            if (&s->collider->object() == &o) {
                b.material = s->collider->material();
                break;
            }
    }
    bool single = b.members.size() == 1 && &b.members[0]->collider->object() == &o &&
                  samePoint(b.members[0]->collider->center(), body.centerOfMass_);
    if (single) {
        shape = b.members[0]->shape.get();
    } else if (!b.members.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.members.size()));
        for (ColliderState* s : b.members) {
            Collider& c = *s->collider;
            const Pose& cp = c.object().worldPose();
            Vec3 centre = cp.transformPoint(c.center());
            btTransform local = toBt(inv * (centre - comWorld), (inv * cp.rotation).normalized());
            b.compound->addChildShape(local, s->shape.get());
        }
        shape = b.compound.get();
    } else {
        if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
        shape = b.empty.get();
    }
    for (ColliderState* s : b.members) {
        s->inWorld = true;
        s->poseVersion = s->collider->object().poseVersion();
    }

    btVector3 inertia(0, 0, 0);
    float bulletMass = body.isKinematic_ ? 0.0f : mass;
    if (bulletMass > 0) {
        if (b.members.empty())
            inertia = btVector3(1, 1, 1) * (0.4f * bulletMass * 0.25f);
        else
            shape->calculateLocalInertia(bulletMass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(bulletMass, nullptr, shape, inertia);
    info.m_startWorldTransform = toBt(comWorld, pose.rotation);
    info.m_linearDamping = 0;
    info.m_angularDamping = 0;
    info.m_friction = b.material.friction;
    info.m_restitution = b.material.bounciness;
    info.m_linearSleepingThreshold = 0.05f;
    info.m_angularSleepingThreshold = 0.05f;
    b.rb = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *b.rb;
    rb.setUserPointer(&b);
    rb.setUserIndex2(kBodyObject);
    rb.setUserIndex(body.isKinematic_ ? kHasBody : (kHasBody | kDynamic));
    if (body.isKinematic_) {
        rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.forceActivationState(DISABLE_DEACTIVATION);
    }
    rb.setLinearFactor(
        btVector3(body.freezePosX_ ? 0 : 1, body.freezePosY_ ? 0 : 1, body.freezePosZ_ ? 0 : 1));
    // Rotation freezes are about the body's own axes: no inertia response about a frozen axis.
    if (!body.isKinematic_ && (body.freezeRotX_ || body.freezeRotY_ || body.freezeRotZ_)) {
        btVector3 invI = rb.getInvInertiaDiagLocal();
        if (body.freezeRotX_) invI.setX(0);
        if (body.freezeRotY_) invI.setY(0);
        if (body.freezeRotZ_) invI.setZ(0);
        rb.setInvInertiaDiagLocal(invI);
        rb.updateInertiaTensor();
        // The gyroscopic term divides by the (now zero) inertia and would turn about the axis.
        rb.setFlags(rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        if (body.freezeRotX_ && body.freezeRotY_ && body.freezeRotZ_)
            rb.setAngularFactor(btVector3(0, 0, 0));
    }
    // With equal principal inertia (spheres) the gyroscopic term is zero: skip its solve.
    if (const btVector3 invI = rb.getInvInertiaDiagLocal();
        invI.x() == invI.y() && invI.y() == invI.z())
        rb.setFlags(rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (body.continuous_) {
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        float minExt = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        rb.setCcdMotionThreshold(minExt * 0.5f);
        rb.setCcdSweptSphereRadius(minExt * 0.8f);
    }
    b.layer = o.layer();
    if (body.castMotion_ && !body.isKinematic_) {
        // Traced, not simulated: the world moves it along a ray each step.
        b.cast = true;
        btVector3 centre(0, 0, 0);
        btScalar radius = 0;
        if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            centre.setZero();
            radius = static_cast<btSphereShape*>(shape)->getRadius();
        } else if (!b.members.empty()) {
            shape->getBoundingSphere(centre, radius);
        }
        b.castRadius = b.members.empty() ? 0.0f : static_cast<float>(radius);
        b.castOffset = b.comScaled + (b.members.empty() ? Vec3{} : vec(centre));
        b.inWorld = true;
        b.poseVersion = o.poseVersion();
        w.castList.push_back(&b);
        rb.setLinearVelocity(bt(had ? vec(keepV) : body.pendingVelocity_) * rb.getLinearFactor());
        body.pendingVelocity_ = body.pendingAngular_ = body.pendingForce_ =
            body.pendingTorque_ = {};
        return;
    }
    w.world.addRigidBody(&rb, static_cast<int>(1u << b.layer), collideMask(settings_, b.layer));
    if (!body.useGravity_ || body.isKinematic_) {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    } else {
        rb.setGravity(bt(settings_.gravity));
    }
    b.inWorld = true;
    b.poseVersion = o.poseVersion();
    w.bodyList.push_back(&b);  // put in id order once the batch of rebuilds is done

    if (!body.isKinematic_) {
        if (had) {
            rb.setLinearVelocity(keepV * rb.getLinearFactor());
            rb.setAngularVelocity(keepW * rb.getAngularFactor());
        } else {
            rb.setLinearVelocity(bt(body.pendingVelocity_) * rb.getLinearFactor());
            rb.setAngularVelocity(bt(body.pendingAngular_) * rb.getAngularFactor());
            if (!body.pendingForce_.isFinite()) body.pendingForce_ = {};
            rb.applyCentralForce(bt(body.pendingForce_));
            rb.applyTorque(bt(body.pendingTorque_));
        }
    }
    body.pendingVelocity_ = body.pendingAngular_ = body.pendingForce_ = body.pendingTorque_ = {};
    // Triggers that move with the body take its kind (dynamic or kinematic) for pair filtering.
    for (ColliderState* t : b.triggers) {
        if (!t->object || !t->inWorld) continue;
        w.world.removeCollisionObject(t->object.get());
        std::erase(w.standalone, t);
        addStandalone(w, settings_, *t);
    }
}

void PhysicsWorld::checkMembersMoved(BodyState& b) {
    // A child collider moved relative to its body (animated, re-parented): rebuild the shape.
    const SceneObject& o = b.body->object();
    BodyAboveCache bodyAbove;
    for (size_t i = 0; i < b.members.size(); ++i) {
        ColliderState* s = b.members[i];
        const SceneObject& co = s->collider->object();
        if (co.poseVersion() == s->poseVersion) continue;
        s->poseVersion = co.poseVersion();
        const Pose& p = o.worldPose();
        const Pose& cp = co.worldPose();
        if (!finitePose(p) || !finitePose(cp)) continue;
        Vec3 comWorld = p.position + p.rotation * b.comScaled;
        Quat inv = p.rotation.inverse();
        Vec3 rel = inv * (cp.transformPoint(s->collider->center()) - comWorld);
        Quat relRot = (inv * cp.rotation).normalized();
        const btTransform& child = b.compound->getChildTransform(static_cast<int>(i));
        bool moved = (vec(child.getOrigin()) - rel).lengthSquared() > 1e-8f ||
                     angle(quat(child.getRotation()), relRot) > 0.01f;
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
        btTransform t = toBt(p.position + p.rotation * b->comScaled, p.rotation);
        rb.setWorldTransform(t);
        if (!b->body->isKinematic()) {
            rb.setInterpolationWorldTransform(t);  // a teleport: no sweep from the old pose
            rb.activate(true);
        }
        w.world.updateSingleAabb(&rb);
        b->poseVersion = o.poseVersion();
    }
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
            moved = liveBodyAbove(&o) != (s->body ? s->body->body : nullptr);
        if (moved) {
            s->poseVersion = o.poseVersion();
            colliderChanged(*s->collider);
            continue;
        }
        placeStandalone(*s);
        w.world.updateSingleAabb(s->object.get());
    }
    if (w.structureDirty) {
        syncTransforms();
        return;
    }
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

void PhysicsWorld::fixedStep(Engine&, float dt) {
    simulate(dt);
}

}  // namespace grit
