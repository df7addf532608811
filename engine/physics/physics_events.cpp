// Contacts and their callbacks: pairs found by the step (and by cast-moved bodies), enter, stay
// and exit delivered in object-id order, and contacts injected by tests.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace grit {

using namespace physics_detail;

namespace {

// Bullet keeps manifold points while shapes are still slightly apart. Distances are negative in
// penetration, so overlapping points pass this limit too.
constexpr float kTouchSlop = 0.005f;  // manifold points farther apart than this don't touch

// True if at least one live component on the object has the collision hook; a null object counts
// as having none.
bool takesCollisions(const SceneObject* o) {
    if (!o) return false;
    for (const auto& c : o->components())
        if ((c->type().hooks & kHookCollision) && c->isLive()) return true;
    return false;
}

/// Whether anyone hears this collider's collisions; worked out once per step.
bool listens(ColliderState* s, uint64_t step) {
    // The step number stamps the cached answer, so a collider with many contact points has its
    // components scanned once per step.
    if (s->listenStep != step) {
        s->listenStep = step;
        const SceneObject* own = &s->collider->object();
        const SceneObject* bodyObject = s->body ? &s->body->body->object() : nullptr;
        // The body's object is skipped when it is the collider's own, which was just scanned.
        s->listens = takesCollisions(own) || (bodyObject != own && takesCollisions(bodyObject));
    }
    return s->listens;
}

bool isDynamic(const ColliderState* s) {
    return s->body && !s->body->body->isKinematic();
}

// Colliders without a body count as standing still, so a hit on one reports the other side's
// velocity alone.
Vec3 velocityBefore(const ColliderState* s) {
    return s->body ? s->body->body->velocityBeforeStep() : Vec3{};
}

/// Calls `call` on every live component with `hook` of the collider's object and of its body's
/// object (when that is another one). Components added by a callback wait for the next event.
/// With `leaving`, an object being switched off or destroyed hears nothing of its own leaving,
/// whatever order its components are switched off in.
template <typename Call>
void deliverToSide(Collider& self, uint32_t hook, bool leaving, Call&& call) {
    Body* body = self.attachedBody();
    SceneObject* bodyObject = body && &body->object() != &self.object() ? &body->object() : nullptr;
    const auto deliver = [&](SceneObject* target) {
        if (!target) return;
        if (leaving && (!target->activeInHierarchy() || target->destroyPending())) return;
        const auto& list = target->components();
        // The count is fixed up front so that components added by a callback are not reached,
        // while the second bound check covers callbacks that shrink the list.
        size_t n = list.size();
        for (size_t i = 0; i < n && i < list.size(); ++i) {
            Component* comp = list[i].get();
            if (comp->isLive() && (comp->type().hooks & hook)) call(*comp);
        }
    };
    deliver(&self.object());
    deliver(bodyObject);
}

// Everything is told from the point of view of self: the caller must already have negated
// velocity, impulse and normals for the second side. The contacts are a view, so their storage
// must outlive the callbacks.
void deliverCollisionSide(bool enter, Collider& self, Collider& other, Vec3 relVel, Vec3 impulse,
                          std::span<const ContactPoint> contacts) {
    Collision c;
    c.collider = &self;
    c.other = &other;
    c.otherObject = &other.object();
    c.otherBody = other.attachedBody();
    c.relativeVelocity = relVel;
    c.impulse = impulse;
    c.contacts = contacts;
    deliverToSide(self, kHookCollision, false, [&](Component& comp) {
        if (enter)
            comp.onCollisionEnter(c);
        else
            comp.onCollisionStay(c);
    });
}

void deliverTriggerSide(EventKind kind, Collider& self, Collider& other, bool leaving = false) {
    deliverToSide(self, kHookTrigger, leaving, [&](Component& comp) {
        if (kind == EventKind::TriggerEnter)
            comp.onTriggerEnter(other);
        else if (kind == EventKind::TriggerStay)
            comp.onTriggerStay(other);
        else
            comp.onTriggerExit(other);
    });
}

/// Both sides of a trigger event, the lower object id first.
void deliverTriggerBoth(EventKind kind, Collider& a, Collider& b, bool leaving = false) {
    // Callbacks on the first side may destroy either collider; the references are tested before
    // the second side is told.
    Ref<Collider> ra(&a), rb(&b);
    Collider* first = &a;
    Collider* second = &b;
    if (b.object().id() < a.object().id()) std::swap(first, second);
    deliverTriggerSide(kind, *first, *second, leaving);
    if (ra && rb) deliverTriggerSide(kind, *second, *first, leaving);
}

}  // namespace

namespace physics_detail {

// Maps a Bullet object back to its collider. The index only matters for a compound, where it is
// the child number and so the place in members; otherwise the first member answers. Foreign
// objects and bodies without members give null.
ColliderState* resolveCollider(const btCollisionObject* o, int index) {
    if (o->getUserIndex2() == kColliderObject)
        return static_cast<ColliderState*>(o->getUserPointer());
    if (o->getUserIndex2() != kBodyObject) return nullptr;
    auto* b = static_cast<BodyState*>(o->getUserPointer());
    if (b->members.empty()) return nullptr;
    if (b->compound && index >= 0 && index < static_cast<int>(b->members.size()))
        return b->members[static_cast<size_t>(index)];
    return b->members[0];
}

// Uses the leaving mode, in which an object being switched off or destroyed is not told of its own
// exit.
void deliverTriggerExitBoth(Collider& a, Collider& b) {
    deliverTriggerBoth(EventKind::TriggerExit, a, b, true);
}

}  // namespace physics_detail

// Turns the step's manifolds and cast contacts into sorted events in w.events, which deliverEvents
// then hands out. Points are gathered and grouped by collider pair, each group is compared with
// the pairs already known to tell enter from stay, and pairs not touched this step are swept at
// the end. No callbacks run here.
void PhysicsWorld::collectContacts() {
    WorldImpl& w = *impl_;
    // Raised first, because both the listener cache and the pair stamps are compared with this
    // number.
    ++w.stepIndex;
    w.contacts.clear();
    w.events.clear();
    w.eventContacts.clear();
    const int manifolds = w.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = w.dispatcher.getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (o0->getUserIndex2() == kForeign || o1->getUserIndex2() == kForeign) continue;
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kTouchSlop) continue;
            // Resolved for each point and not for each manifold, since points of one manifold can
            // belong to different children of a compound.
            ColliderState* a = resolveCollider(o0, pt.m_index0);
            ColliderState* b = resolveCollider(o1, pt.m_index1);
            if (!a || !b || a == b) continue;
            // Collisions nobody listens to need no bookkeeping; triggers always do (exits).
            if (!a->collider->isTrigger() && !b->collider->isTrigger() &&
                !listens(a, w.stepIndex) && !listens(b, w.stepIndex))
                continue;
            ContactRecord r;
            r.point.point = vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            r.point.normal = vec(pt.m_normalWorldOnB);
            r.point.separation = pt.getDistance();
            // Bullet's normal on B points towards A, so the impulse A receives lies along it.
            r.impulseOnA = vec(pt.m_normalWorldOnB * pt.getAppliedImpulse());
            // The lower id always becomes a, so contacts seen as (7, 3) and (3, 7) share one pair.
            // Normal and impulse flip with the swap to stay relative to a.
            if (a->id > b->id) {
                std::swap(a, b);
                r.point.normal = -r.point.normal;
                r.impulseOnA = -r.impulseOnA;
            }
            r.a = a;
            r.b = b;
            w.contacts.push_back(r);
        }
    }
    for (const ContactRecord& r : w.castContacts) {
        if (!r.a->collider->isTrigger() && !r.b->collider->isTrigger() &&
            !listens(r.a, w.stepIndex) && !listens(r.b, w.stepIndex))
            continue;
        w.contacts.push_back(r);
    }
    w.castContacts.clear();
    // Group by collider pair through a small key array; the index keeps the order of equal keys.
    auto& order = w.contactOrder;
    order.clear();
    for (size_t i = 0; i < w.contacts.size(); ++i)
        order.push_back({w.contacts[i].a->id, w.contacts[i].b->id, static_cast<uint32_t>(i)});
    std::sort(order.begin(), order.end());
    auto& sorted = w.sortedContacts;
    sorted.clear();
    for (const auto& k : order)
        sorted.push_back(w.contacts[std::get<2>(k)]);
    w.contacts.swap(sorted);
    // Sorting has put equal pairs next to each other, so every pass of this loop handles one run
    // [i, end) and makes one event for the current contact.
    for (size_t i = 0; i < w.contacts.size();) {
        size_t end = i + 1;
        while (end < w.contacts.size() && w.contacts[end].a == w.contacts[i].a &&
               w.contacts[end].b == w.contacts[i].b)
            ++end;
        ColliderState* a = w.contacts[i].a;
        ColliderState* b = w.contacts[i].b;
        bool trigger = a->collider->isTrigger() || b->collider->isTrigger();
        // Solid contacts where neither side is dynamic are ignored. The pair is not stamped
        // either, so one that existed before is dropped by the sweep below.
        if (!trigger && !isDynamic(a) && !isDynamic(b)) {
            i = end;
            continue;
        }
        PendingEvent ev;
        ev.a = a->collider;
        ev.b = b->collider;
        ev.idA = a->id;
        ev.idB = b->id;
        ev.objA = a->collider->object().id();
        ev.objB = b->collider->object().id();
        auto key = std::make_pair(a->id, b->id);
        auto it = w.pairs.find(key);
        bool enter = it == w.pairs.end();
        if (enter) {
            PairState p;
            p.a = a->collider;
            p.b = b->collider;
            p.idA = a->id;
            p.idB = b->id;
            p.trigger = trigger;
            it = w.addPair(key, p);
        } else if (it->second.trigger != trigger) {
            // The pair changed kind (a trigger flag flipped): the old kind ends.
            if (it->second.trigger) {
                PendingEvent exit = ev;
                exit.kind = EventKind::TriggerExit;
                w.events.push_back(exit);
            }
            it->second.trigger = trigger;
            enter = true;
        }
        it->second.step = w.stepIndex;
        if (trigger) {
            ev.kind = enter ? EventKind::TriggerEnter : EventKind::TriggerStay;
        } else {
            ev.kind = enter ? EventKind::CollisionEnter : EventKind::CollisionStay;
            // Stored as an index, because eventContacts may reallocate as later events add points.
            ev.firstContact = w.eventContacts.size();
            Vec3 impulse;
            for (size_t k = i; k < end; ++k) {
                w.eventContacts.push_back(w.contacts[k].point);
                impulse += w.contacts[k].impulseOnA;
            }
            ev.contactCount = end - i;
            ev.impulseOnA = impulse;
            // The solver has already changed the current velocities, so the impact speed is taken
            // from before the step.
            ev.relativeVelocity = velocityBefore(a) - velocityBefore(b);
        }
        w.events.push_back(ev);
        i = end;
    }
    // Pairs stamped with this step are kept. Of the others, injected ones get a stay event while
    // both colliders exist, trigger pairs get an exit, and solid pairs end silently. If a collider
    // is gone, the pair is erased without an event.
    for (auto it = w.pairs.begin(); it != w.pairs.end();) {
        PairState& p = it->second;
        if (p.step == w.stepIndex) {
            ++it;
            continue;
        }
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        // A pair not touched this step: an injected one stays, a trigger pair is left.
        const auto report = [&](EventKind kind) {
            PendingEvent ev;
            ev.kind = kind;
            ev.a = p.a, ev.b = p.b, ev.idA = p.idA, ev.idB = p.idB;
            ev.objA = a->object().id(), ev.objB = b->object().id();
            w.events.push_back(ev);
        };
        if (p.injected && a && b) {
            report(EventKind::TriggerStay);
            ++it;
            continue;
        }
        if (p.trigger && a && b) report(EventKind::TriggerExit);
        it = w.erasePair(it);
    }
    // Object ids are compared as (lower, higher), so an event between objects 9 and 2 sorts as (2,
    // 9). Collider ids and then the kind break ties, which puts the TriggerExit of a changed pair
    // ahead of its CollisionEnter.
    std::sort(w.events.begin(), w.events.end(), [](const PendingEvent& x, const PendingEvent& y) {
        auto lo = [](const PendingEvent& e) { return std::min(e.objA, e.objB); };
        auto hi = [](const PendingEvent& e) { return std::max(e.objA, e.objB); };
        if (lo(x) != lo(y)) return lo(x) < lo(y);
        if (hi(x) != hi(y)) return hi(x) < hi(y);
        if (x.idA != y.idA) return x.idA < y.idA;
        if (x.idB != y.idB) return x.idB < y.idB;
        return x.kind > y.kind ? false : x.kind < y.kind;
    });
}

// Hands out the collected events in order. Handlers may destroy colliders, end pairs or step the
// world, so both colliders and the pair are looked up again before each event and between the two
// sides of a collision.
void PhysicsWorld::deliverEvents() {
    WorldImpl& w = *impl_;
    // Deliver from local lists (a handler may step the world); their storage is handed back after.
    std::vector<PendingEvent> events;
    events.swap(w.events);
    std::vector<ContactPoint> contacts;
    contacts.swap(w.eventContacts);
    std::vector<ContactPoint> forB;
    forB.swap(w.flipped);
    w.delivering = true;
    for (const PendingEvent& ev : events) {
        Collider* a = ev.a.get();
        Collider* b = ev.b.get();
        if (!a || !b) continue;
        bool exit = ev.kind == EventKind::TriggerExit;
        // Exits skip this check because collectContacts has usually erased their pair already.
        if (!exit && !w.pairs.count({ev.idA, ev.idB})) continue;  // ended by an earlier handler
        if (ev.kind <= EventKind::TriggerExit) {
            deliverTriggerBoth(ev.kind, *a, *b);
            continue;
        }
        bool enter = ev.kind == EventKind::CollisionEnter;
        std::span<const ContactPoint> forA(contacts.data() + ev.firstContact, ev.contactCount);
        // The second side gets its own copy of the points with the normals reversed.
        forB.assign(forA.begin(), forA.end());
        for (ContactPoint& p : forB)
            p.normal = -p.normal;
        Ref<Collider> ra(a), rb(b);
        if (a->object().id() <= b->object().id()) {
            deliverCollisionSide(enter, *a, *b, ev.relativeVelocity, ev.impulseOnA, forA);
            // The first side's handlers may have ended the pair or destroyed a collider, in which
            // case the other side hears nothing.
            if (ra && rb && w.pairs.count({ev.idA, ev.idB}))
                deliverCollisionSide(enter, *b, *a, -ev.relativeVelocity, -ev.impulseOnA, forB);
        } else {
            deliverCollisionSide(enter, *b, *a, -ev.relativeVelocity, -ev.impulseOnA, forB);
            if (ra && rb && w.pairs.count({ev.idA, ev.idB}))
                deliverCollisionSide(enter, *a, *b, ev.relativeVelocity, ev.impulseOnA, forA);
        }
    }
    w.delivering = false;
    events.clear();
    contacts.clear();
    forB.clear();
    // Buffers go back only into empty lists, so events left there by a nested step are not
    // overwritten.
    if (w.events.empty()) w.events.swap(events);
    if (w.eventContacts.empty()) w.eventContacts.swap(contacts);
    if (w.flipped.empty()) w.flipped.swap(forB);
}

// ------------------------------------------------------------------ injected contacts

void PhysicsWorld::injectTriggerEnter(Collider& a, Collider& b) {
    Collider* x = &a;
    Collider* y = &b;
    if (y->id() < x->id()) std::swap(x, y);
    auto key = std::make_pair(x->id(), y->id());
    // An existing pair makes the call do nothing, so repeated calls send a single enter.
    if (impl_->pairs.count(key)) return;
    PairState p;
    p.a = x;
    p.b = y;
    p.idA = x->id();
    p.idB = y->id();
    p.trigger = true;
    // The mark makes collectContacts send a stay for this pair on later steps instead of ending it
    // for lack of contact. It lasts until injectTriggerExit or until a collider is gone.
    p.injected = true;
    p.step = impl_->stepIndex;
    // Stored before the callbacks run, so a handler that calls injectTriggerExit finds the pair.
    impl_->addPair(key, p);
    deliverTriggerBoth(EventKind::TriggerEnter, a, b);
}

void PhysicsWorld::injectTriggerExit(Collider& a, Collider& b) {
    auto key = std::make_pair(std::min(a.id(), b.id()), std::max(a.id(), b.id()));
    auto it = impl_->pairs.find(key);
    if (it == impl_->pairs.end()) return;
    // Erased before the callbacks run, so a handler asking for the same exit returns at the check
    // above instead of repeating it.
    impl_->erasePair(it);
    deliverTriggerBoth(EventKind::TriggerExit, a, b);
}

// Calls the handlers at once with a single contact point, zero impulse and zero separation. No
// pair is recorded, so no later stay follows by itself; the caller picks enter or stay through the
// flag. As with real contacts, the lower object id hears first.
void PhysicsWorld::injectCollision(Collider& a, Collider& b, Vec3 point, Vec3 normalTowardsA,
                                   Vec3 relativeVelocityOfA, bool stay) {
    ContactPoint forA{point, normalTowardsA.normalized(), 0};
    ContactPoint forB{point, -forA.normal, 0};
    Ref<Collider> ra(&a), rb(&b);
    if (a.object().id() <= b.object().id()) {
        deliverCollisionSide(!stay, a, b, relativeVelocityOfA, {}, {&forA, 1});
        if (ra && rb) deliverCollisionSide(!stay, b, a, -relativeVelocityOfA, {}, {&forB, 1});
    } else {
        deliverCollisionSide(!stay, b, a, -relativeVelocityOfA, {}, {&forB, 1});
        if (ra && rb) deliverCollisionSide(!stay, a, b, relativeVelocityOfA, {}, {&forA, 1});
    }
}

}  // namespace grit
