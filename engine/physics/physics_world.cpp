// The physics world's lifetime, settings and membership: components join and leave here, and
// the world is installed into the engine.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace grit {

using namespace physics_detail;

namespace {

// ------------------------------------------------------------------ materials

const PhysicsMaterial* materialOf(const btCollisionObject* o) {
    // User index 2 tells which type the user pointer refers to, so it is tested before either
    // cast. Colliders merged into a body's object share the body state's one material; a collider
    // with its own object uses its own. Other objects have none.
    if (o->getUserIndex2() == kBodyObject)
        return &static_cast<BodyState*>(o->getUserPointer())->material;
    if (o->getUserIndex2() == kColliderObject)
        return &static_cast<ColliderState*>(o->getUserPointer())->collider->material();
    return nullptr;
}

// Called by Bullet through a global callback for each contact it sets up. If either object has no
// material, the plain product of Bullet's own friction values is used, held within ±10.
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

}  // namespace

float combineMaterialValue(float a, CombineRule ra, float b, CombineRule rb) {
    // Comparing the rules relies on the declaration order of CombineRule: Average, Minimum,
    // Multiply, Maximum. For 0.6 under Average and 0.2 under Minimum, Minimum wins and the result
    // is 0.2. Reordering the enum would change which rule is stronger.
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
    // Reached only when a rule holds a value outside the enum.
    return (a + b) * 0.5f;
}

namespace physics_detail {

std::string describe(const Component& c) {
    return c.type().name + " on '" + c.object().path() + "'";
}

/// The body's own (nearest live) Body above or on an object.
Body* liveBodyAbove(SceneObject* o) {
    // The search begins on the object itself, so a Body there comes before any on a parent. A Body
    // that is not live is passed over and the search goes on upwards.
    for (; o; o = o->parent())
        for (const auto& c : o->components())
            if (auto* b = dynamic_cast<Body*>(c.get()); b && b->isLive()) return b;
    return nullptr;
}

// Takes a collider out of Bullet's world and out of its body's lists, which hold raw pointers to
// the state. The state and its collision object stay allocated; the caller decides what becomes of
// them.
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
        // The flag mirrors membership of dirtyBodies, so a body losing several colliders is queued
        // once.
        if (!b->dirty) {
            b->dirty = true;
            w.dirtyBodies.push_back(b);
        }
        w.structureDirty = true;
        s.body = nullptr;
    }
    s.childIndex = -1;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // Both layers must accept each other, so one refusing mask is enough to drop the pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    // Foreign objects must be let through before bodyOf runs, because it treats the user pointer
    // of anything but a body object as a ColliderState.
    if (o0->getUserIndex2() == kForeign || o1->getUserIndex2() == kForeign) return true;
    auto bodyOf = [](btCollisionObject* o) -> BodyState* {
        return o->getUserIndex2() == kBodyObject
                   ? static_cast<BodyState*>(o->getUserPointer())
                   : static_cast<ColliderState*>(o->getUserPointer())->body;
    };
    BodyState* b0 = bodyOf(o0);
    BodyState* b1 = bodyOf(o1);
    // Parts of one body never meet each other, including its triggers that have their own
    // collision object.
    if (b0 && b0 == b1) return false;
    int f0 = o0->getUserIndex(), f1 = o1->getUserIndex();
    // The flags of both sides are pooled. A pair with a trigger needs a body on at least one side,
    // so a bodiless trigger ignores bodiless colliders. A solid pair needs a dynamic side, since
    // two immovable objects have nothing to solve.
    if ((f0 | f1) & kTrigger) return ((f0 | f1) & kHasBody) != 0;
    return ((f0 | f1) & kDynamic) != 0;
}

WorldImpl::WorldImpl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static objects are moved by us only; their boxes are refreshed when they move.
    world.setForceUpdateAllAabbs(false);
    // With split impulse, Bullet pushes overlapping shapes apart separately from their real
    // velocities, so freeing an overlap adds little or no speed.
    world.getSolverInfo().m_splitImpulse = 1;
    // These callbacks are Bullet globals, shared by every Bullet world in the process, so they
    // must cope with objects that have no material of ours.
    gCalculateCombinedFrictionCallback = &combinedFriction;
    gCalculateCombinedRestitutionCallback = &combinedRestitution;
}

WorldImpl::~WorldImpl() {
    // Bullet's world keeps raw pointers to these objects, so they are taken out before the states
    // owning them are destroyed.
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
    // Components can outlive the world. Their state pointers are cleared here, while the maps
    // still exist, because the states are freed with impl_ right after this body. The maps have
    // const keys, hence the cast.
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
    // Each rigid body holds its own copy of gravity, and Bullet's world setter passes over
    // sleeping ones. Setting it here and waking the body lets a resting object react to the
    // change. Kinematic bodies and those with gravity turned off are left alone.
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
    // colliderChanged() only queues, so a new collider is not counted until it has been placed in
    // the standalone list or among a body's members.
    int n = static_cast<int>(impl_->standalone.size());
    for (BodyState* b : impl_->bodyList)
        n += static_cast<int>(b->members.size());
    for (BodyState* b : impl_->castList)
        n += static_cast<int>(b->members.size());
    return n;
}

// ------------------------------------------------------------------ registration

namespace {
// A recycled entry starts as a fresh one; its lists keep their room.
void clearState(ColliderState& s) {
    s = ColliderState{};
}
void clearState(BodyState& s) {
    // The lists are moved out first because assigning a fresh BodyState would give up their
    // buffers.
    std::vector<ColliderState*> members = std::move(s.members);
    std::vector<ColliderState*> triggers = std::move(s.triggers);
    s = BodyState{};
    members.clear();
    triggers.clear();
    s.members = std::move(members);
    s.triggers = std::move(triggers);
}
// The map's entry for `key`, made from a spare one when there is one.
template <class Map, class Spares>
typename Map::mapped_type& entryFor(Map& map, Spares& spares, typename Map::key_type key) {
    // The returned slot can be one of three things: a known entry, a null pointer from a new map
    // node, or a cleared state from a spare node. Callers therefore check the pointer and then the
    // state's component pointer.
    auto it = map.find(key);
    if (it != map.end()) return it->second;
    if (spares.empty()) return map[key];
    auto node = std::move(spares.back());
    spares.pop_back();
    // A map key may only be changed while its node is outside a map, so this has to come before
    // the insert. Reusing the node saves allocating both it and the state it owns.
    node.key() = key;
    return map.insert(std::move(node)).position->second;
}
}  // namespace

// Serves joining and later changes alike. Nothing is built here: the collider is marked and
// queued, so several changes in a row cost one queue entry.
void PhysicsWorld::colliderChanged(Collider& c) {
    auto& slot = entryFor(impl_->colliders, impl_->spareColliders, &c);
    if (!slot) slot = std::make_unique<ColliderState>();
    // A null collider pointer marks an entry that is new or recycled, which still has to be tied
    // to its component.
    if (!slot->collider) {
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

void PhysicsWorld::colliderRemoved(Collider& c) {
    auto it = impl_->colliders.find(&c);
    if (it == impl_->colliders.end()) return;
    // The entry leaves the map before any exit is delivered, so a callback that removes the same
    // collider again finds nothing and returns. The node keeps the state alive until this method
    // ends.
    auto node = impl_->colliders.extract(it);
    ColliderState* state = node.mapped().get();
    struct Keep {  // cleared and kept for the next collider, however this ends
        WorldImpl& w;
        decltype(node)& n;
        // Clearing waits for the end of the method because the pair loop still reads state->id. As
        // a destructor it also runs when a callback throws.
        ~Keep() {
            clearState(*n.mapped());
            w.spareColliders.push_back(std::move(n));
        }
    } keep{*impl_, node};
    c.state_ = nullptr;
    detachCollider(*impl_, *state);
    // The queue holds raw pointers, and this state may soon serve another collider.
    std::erase(impl_->dirtyColliders, state);

    // Leaving the world ends its trigger overlaps now: the other side hears the exit while this
    // collider still exists.
    // Listed on the side, as the exits below may take colliders out in their turn.
    if (impl_->endedDepth == impl_->endedScratch.size()) impl_->endedScratch.emplace_back();
    // The depth picks the list: the first removal uses list 0 and raises the depth to 1, so a
    // removal made from one of its exit callbacks fills list 1 and leaves list 0 intact. Leave
    // lowers the depth again.
    std::vector<PairState>& ended = impl_->endedScratch[impl_->endedDepth++];
    struct Leave {
        size_t& depth;
        ~Leave() { --depth; }
    } leave{impl_->endedDepth};
    ended.clear();
    // All matching pairs are erased before the first callback, since a callback may change the
    // pair map and spoil the iterator. Solid pairs are dropped here without an exit call.
    for (auto p = impl_->pairs.begin(); p != impl_->pairs.end();) {
        if (p->second.idA == state->id || p->second.idB == state->id) {
            if (p->second.trigger) ended.push_back(p->second);
            p = impl_->erasePair(p);
        } else {
            ++p;
        }
    }
    for (PairState& p : ended) {
        // The references are resolved anew for each pair, as an earlier callback may have
        // destroyed either collider.
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b) continue;
        deliverTriggerExitBoth(*a, *b);
    }
}

void PhysicsWorld::bodyChanged(Body& b) {
    auto& slot = entryFor(impl_->bodies, impl_->spareBodies, &b);
    if (!slot) slot = std::make_unique<BodyState>();
    // Read before the slot is filled in, because only a body's first registration has to search
    // for colliders below it.
    bool fresh = !slot->body;
    if (fresh) {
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
        std::vector<Collider*>& below = impl_->colliderScratch;
        below.clear();
        b.object().getComponentsInChildren(below, true);
        for (Collider* c : below)
            if (c->isLive()) colliderChanged(*c);
    }
}

void PhysicsWorld::bodyRemoved(Body& b) {
    auto it = impl_->bodies.find(&b);
    if (it == impl_->bodies.end()) return;
    auto node = impl_->bodies.extract(it);
    BodyState* state = node.mapped().get();
    b.state_ = nullptr;
    if (state->rb) {
        // The velocities are saved on the component before the state, and the rigid body with it,
        // is cleared.
        b.pendingVelocity_ = vec(state->rb->getLinearVelocity());
        b.pendingAngular_ = vec(state->rb->getAngularVelocity());
        if (state->inWorld && !state->cast) impl_->world.removeRigidBody(state->rb.get());
    }
    if (state->cast)
        std::erase(impl_->castList, state);
    else
        std::erase(impl_->bodyList, state);
    std::erase(impl_->dirtyBodies, state);
    std::vector<ColliderState*>& orphans = impl_->orphanScratch;
    // Copied before clearState() empties both lists, as the loop below still needs every collider
    // that belonged to this body.
    orphans.assign(state->members.begin(), state->members.end());
    orphans.insert(orphans.end(), state->triggers.begin(), state->triggers.end());
    clearState(*state);
    impl_->spareBodies.push_back(std::move(node));
    for (ColliderState* s : orphans) {
        // The body state is now a spare and may be handed to a different Body, so no collider may
        // keep pointing to it. Queuing the collider lets the next sync find its new place.
        s->body = nullptr;
        s->childIndex = -1;
        // Only a collider with its own collision object can still be in Bullet's world; one that
        // was merely part of the body's shape cannot.
        s->inWorld = s->object != nullptr && s->inWorld;
        colliderChanged(*s->collider);
    }
}

void PhysicsWorld::wheelAdded(WheelCollider& w) {
    auto& list = impl_->wheels;
    if (std::find(list.begin(), list.end(), &w) != list.end()) return;
    // Wheels stay sorted by id, so their order does not depend on when they joined: adding 7 to 2,
    // 5, 9 puts it before 9.
    auto at = std::lower_bound(
        list.begin(), list.end(), &w,
        [](const WheelCollider* a, const WheelCollider* b) { return a->id() < b->id(); });
    list.insert(at, &w);
}

void PhysicsWorld::wheelRemoved(WheelCollider& w) {
    std::erase(impl_->wheels, &w);
}

// ------------------------------------------------------------------ installing

void registerPhysicsTypes(TypeRegistry& types) {
    // "Body" stands for the whole set, so a second call does nothing and types may be registered
    // before installPhysics() runs.
    if (types.find("Body")) return;
    types.add<Body>("Body");
    types.add<Collider>("Collider");
    types.add<BoxCollider>("BoxCollider");
    types.add<SphereCollider>("SphereCollider");
    types.add<CapsuleCollider>("CapsuleCollider");
    types.add<MeshCollider>("MeshCollider");
    types.add<WheelCollider>("WheelCollider");
}

PhysicsWorld& installPhysics(Engine& engine, const PhysicsSettings& settings) {
    // With a world already installed, the settings passed in are ignored; setSettings() is the way
    // to change them.
    if (PhysicsWorld* w = engine.system<PhysicsWorld>()) return *w;
    registerPhysicsTypes(engine.types());
    PhysicsWorld& world = engine.addSystem(std::make_unique<PhysicsWorld>(engine, settings));
    // Components that went live before the world existed join it now.
    for (const auto& o : engine.objects())
        for (const auto& c : o->components()) {
            if (!c->isLive()) continue;
            // The order of components does not matter. A body queues the colliders below it, and
            // one met again later is not queued twice thanks to its dirty flag.
            if (auto* b = dynamic_cast<Body*>(c.get()))
                world.bodyChanged(*b);
            else if (auto* col = dynamic_cast<Collider*>(c.get()))
                world.colliderChanged(*col);
            else if (auto* wh = dynamic_cast<WheelCollider*>(c.get()))
                world.wheelAdded(*wh);
        }
    return world;
}

PhysicsSettings loadPhysicsSettings(const std::string& file) {
    PhysicsSettings settings;
    std::string error;
    // A failed load leaves `settings` as constructed, so the caller gets usable defaults and the
    // fault shows only in the log.
    if (!settings.loadFile(file, error))
        log::error("Physics settings not loaded, using defaults: " + error);
    return settings;
}

}  // namespace grit
