// Building Bullet's objects from the components: collider shapes, standalone colliders, and
// bodies (shape, rigid body, then its place in the world).
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace grit {

using namespace physics_detail;

namespace {

// Bullet treats a mass of 0 as immovable, so rebuildBody never passes a smaller mass than this on
// to the body-building steps. A dynamic body with mass 0 or below has this value written back to
// the component; a small positive mass such as 0.0001 is raised for Bullet only.
constexpr float kMinMass = 1e-3f;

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
            // Half extents, as Bullet's box wants them: size (2, 4, 6) under scale (1, 0.5, 2)
            // gives (1, 1, 6).
            d.half = scale(s, scaleAbs) * 0.5f;
            break;
        }
        case ColliderShape::Sphere: {
            float r = static_cast<const SphereCollider&>(c).radius();
            if (!std::isfinite(r) || r <= 0)
                return bad("sphere radius must be positive and finite");
            // A sphere cannot be stretched unevenly, so the largest axis wins: radius 0.5 under
            // scale (1, 3, 2) becomes 1.5.
            d.radius = r * std::max({scaleAbs.x, scaleAbs.y, scaleAbs.z});
            break;
        }
        case ColliderShape::Capsule: {
            auto& cap = static_cast<const CapsuleCollider&>(c);
            if (!std::isfinite(cap.radius()) || cap.radius() <= 0)
                return bad("capsule radius must be positive and finite");
            if (!std::isfinite(cap.height()) || cap.height() < 0)
                return bad("capsule height must not be negative");
            // The capsule stands along y, so only x and z widen it. The height counts both caps
            // and cannot drop below two radii: radius 0.5 and height 2 under scale (2, 1, 1) give
            // radius 1 and height 2, which is a plain sphere.
            d.radius = cap.radius() * std::max(scaleAbs.x, scaleAbs.z);
            d.height = std::max(cap.height() * scaleAbs.y, 2 * d.radius);
            break;
        }
        // A mesh has no primitive size; buildStandalone checks its vertices and indices itself.
        case ColliderShape::Mesh:
            break;
    }
    // The box size was positive before scaling, so a zero here comes from the scale: size (1, 1,
    // 1) under scale (1, 0, 1) leaves half.y at 0 and the box is refused.
    if (c.shape() != ColliderShape::Mesh &&
        (d.half.x < 0 || d.radius < 0 ||
         (c.shape() == ColliderShape::Box && (d.half.x <= 0 || d.half.y <= 0 || d.half.z <= 0))))
        return bad("scale flattens the shape");
    if (c.shape() == ColliderShape::Sphere && d.radius <= 0) return bad("scale flattens the shape");
    return true;
}

// Expects sizes that shapeDims has accepted. A mesh yields null, so callers must build its shape
// another way.
std::unique_ptr<btCollisionShape> makePrimitive(const Collider& c, const ShapeDims& d) {
    switch (c.shape()) {
        case ColliderShape::Box:
            return std::make_unique<btBoxShape>(bt(d.half));
        case ColliderShape::Sphere:
            return std::make_unique<btSphereShape>(d.radius);
        case ColliderShape::Capsule:
            // Bullet measures a capsule between the centres of its caps, so both radii come off
            // the total height: radius 0.5 and height 2 pass 1. The floor in shapeDims keeps this
            // from going negative.
            return std::make_unique<btCapsuleShape>(d.radius, d.height - 2 * d.radius);
        default:
            return nullptr;
    }
}

// Enters an already built object into the world and the standalone list. The flags are worked out
// from s.body, so that must be set first, and the object must not be in the world or the list
// already. addBodyToWorld calls this again for a body's triggers after taking them out.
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
    // A trigger still produces contact manifolds, which collectContacts reads, but the solver
    // pushes nothing apart because of it.
    if (c.isTrigger()) cf |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    s.object->setCollisionFlags(cf);
    // Objects that move with a body stay awake so they are tested against static colliders too.
    s.object->forceActivationState(s.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    // The layer becomes a single group bit, so layer 3 joins group 8; the mask says which groups
    // it may meet.
    w.world.addCollisionObject(s.object.get(), static_cast<int>(1u << s.layer),
                               collideMask(settings, s.layer));
    s.inWorld = true;
    w.standalone.push_back(&s);
}

// Builds the shape from the current pose and enters the collider into the world on its own. The
// caller must have detached it beforehand and set s.body. On false, nothing was added to the world
// and a warning has been logged.
bool buildStandalone(WorldImpl& w, const PhysicsSettings& settings, ColliderState& s) {
    Collider& c = *s.collider;
    const Pose& pose = c.object().worldPose();
    if (!finitePose(pose)) {
        log::warning(describe(c) + ": non-finite transform; collider left out of the world");
        return false;
    }
    s.scale = pose.scale;
    // The mesh shape reads its triangles from s.mesh without owning them, so the shape has to go
    // before the mesh does.
    s.shape.reset();
    s.mesh.reset();
    if (c.shape() == ColliderShape::Mesh) {
        auto& m = static_cast<MeshCollider&>(c);
        const auto& v = m.vertices();
        const auto& idx = m.indices();
        // Indices come in threes; a count of 7 is refused as a whole instead of dropping the odd
        // one.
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
            // One bad index rejects the whole mesh. This has to come before the vertex lookups
            // below, which do no range check.
            if (a < 0 || b < 0 || d < 0 || a >= n || b >= n || d >= n) {
                log::warning(describe(c) +
                             ": triangle index out of range; collider left out of "
                             "the world");
                return false;
            }
            // Scale is baked into the vertices, because the object's Bullet transform carries only
            // position and rotation. A change of scale therefore needs a new shape, not just a new
            // placement.
            Vec3 pa = scale(v[a], sc), pb = scale(v[b], sc), pd = scale(v[d], sc);
            if (cross(pb - pa, pd - pa).lengthSquared() <= 1e-12f) continue;  // degenerate
            mesh->addTriangle(bt(pa), bt(pb), bt(pd), false);
            ++kept;
        }
        if (kept == 0) {
            log::warning(describe(c) + ": mesh has no triangles; collider left out of the world");
            return false;
        }
        // The shape keeps the raw mesh pointer. Moving the unique_ptr afterwards changes the owner
        // but not the address, so that pointer stays valid.
        s.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        s.mesh = std::move(mesh);
    } else {
        ShapeDims d;
        if (!shapeDims(c, absVec(pose.scale), d)) return false;
        s.shape = makePrimitive(c, d);
    }
    // The collision object is reused by later builds; only its shape and settings are replaced.
    if (!s.object) s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    // resolveCollider casts this pointer back to a ColliderState, relying on the kColliderObject
    // mark below, so the state must keep its address while the object is in use.
    s.object->setUserPointer(&s);
    s.object->setUserIndex2(kColliderObject);
    s.object->setFriction(c.material().friction);
    s.object->setRestitution(c.material().bounciness);
    // Placement comes before insertion, so the world first sees the object's bounds at its real
    // position.
    placeStandalone(s);
    addStandalone(w, settings, s);
    w.world.updateSingleAabb(s.object.get());
    return true;
}

}  // namespace

namespace physics_detail {

// Puts the object at the collider's centre in world space with its scene object's rotation, and
// notes which pose version that was. Needs s.object to exist.
void placeStandalone(ColliderState& s) {
    const Pose& p = s.collider->object().worldPose();
    s.object->setWorldTransform(toBt(p.transformPoint(s.collider->center()), p.rotation));
    s.poseVersion = s.collider->object().poseVersion();
}

}  // namespace physics_detail

// Applies queued changes in a fixed order: colliders first, then the bodies they touched, then
// poses. Colliders only join or leave member lists in the first pass, so a body with five changed
// colliders is rebuilt once, not five times.
void PhysicsWorld::syncTransforms() {
    WorldImpl& w = *impl_;
    if (w.structureDirty) {
        w.structureDirty = false;
        std::vector<ColliderState*>& dirty = w.resyncing;  // the two lists trade buffers
        dirty.clear();
        dirty.swap(w.dirtyColliders);
        // Working in id order makes the result independent of the order in which colliders were
        // marked dirty.
        std::sort(dirty.begin(), dirty.end(),
                  [](const ColliderState* a, const ColliderState* b) { return a->id < b->id; });
        BodyAboveCache bodyAbove;
        for (ColliderState* s : dirty) {
            s->dirty = false;
            // Detaching comes before the live check, so a collider that was switched off leaves
            // the world and is simply not put back.
            detachCollider(w, *s);
            Collider& c = *s->collider;
            if (!c.isLive()) continue;
            Body* above = bodyAbove.of(&c.object());
            // A mesh is never made a member of a body; with no body set it takes the standalone
            // path below.
            Body* body = c.shape() == ColliderShape::Mesh ? nullptr : above;
            // A collider still marked valid was built before, so the warning is not repeated on
            // each rebuild.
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
            // Solid colliders become part of the body's own shape. The size is only checked here;
            // buildBodyShape makes the shape later, once all members are known.
            if (b && !c.isTrigger()) {
                ShapeDims d;
                if (!shapeDims(c, absVec(c.object().lossyScale()), d)) continue;
                s->body = b;
                b->members.push_back(s);
                // The flag keeps a body from being queued twice when several of its colliders
                // change.
                if (!b->dirty) {
                    b->dirty = true;
                    w.dirtyBodies.push_back(b);
                }
                s->valid = true;
                continue;
            }
            // Set before building, because addStandalone reads the body to choose flags and
            // activation. If the build fails, both links are undone below so that no body keeps a
            // trigger that is not in the world.
            s->body = b;
            if (b) b->triggers.push_back(s);
            s->valid = buildStandalone(w, settings_, *s);
            if (!s->valid && b) std::erase(b->triggers, s);
            if (!s->valid) s->body = nullptr;
        }
        std::vector<BodyState*>& bodies = w.rebuilding;  // the two lists trade buffers
        bodies.clear();
        bodies.swap(w.dirtyBodies);
        std::sort(bodies.begin(), bodies.end(),
                  [](const BodyState* a, const BodyState* b) { return a->id < b->id; });
        for (BodyState* b : bodies) {
            b->dirty = false;
            rebuildBody(*b);
        }
        // Each rebuilt body was appended to the end of its list; sorting once here restores id
        // order for the whole batch.
        if (!bodies.empty()) {
            auto byId = [](const BodyState* x, const BodyState* y) { return x->id < y->id; };
            std::sort(w.bodyList.begin(), w.bodyList.end(), byId);
            std::sort(w.castList.begin(), w.castList.end(), byId);
        }
        // Whatever was queued while the passes ran sits in the swapped-in lists and is handled by
        // another round. Both loops are finished by now, so the nested call can reuse the
        // resyncing and rebuilding buffers.
        w.structureDirty = !w.dirtyColliders.empty() || !w.dirtyBodies.empty();
        if (w.structureDirty) syncTransforms();
    }
    syncPoses();
}

// Takes the body out, then makes its shape, rigid body and world entry in that order. Removal must
// come first, because buildBodyShape frees shapes the old rigid body still points to. An early
// return leaves the body out of the world, but the old rigid body survives, so a later rebuild can
// still read its velocities.
void PhysicsWorld::rebuildBody(BodyState& b) {
    const KeptMotion kept = takeBodyOut(b);
    Body& body = *b.body;
    if (!body.isLive()) return;
    const Pose& pose = body.object().worldPose();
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
    // Also covers kinematic bodies with mass 0, which draw no warning; the component's own mass is
    // left as it is.
    mass = std::max(mass, kMinMass);
    btCollisionShape& shape = buildBodyShape(b, pose);
    makeRigidBody(b, shape, mass);
    addBodyToWorld(b, kept);
}

// Removes the body from whichever list holds it and returns its velocities, so a rebuild does not
// stop a moving body. The rigid body itself lives on until makeRigidBody replaces it.
PhysicsWorld::KeptMotion PhysicsWorld::takeBodyOut(BodyState& b) {
    WorldImpl& w = *impl_;
    KeptMotion kept;
    if (b.rb) {
        kept.had = true;
        kept.velocity = vec(b.rb->getLinearVelocity());
        kept.angular = vec(b.rb->getAngularVelocity());
        // A cast body was never added to the Bullet world, so only its list entry goes.
        if (b.inWorld && b.cast) {
            std::erase(w.castList, &b);
        } else if (b.inWorld) {
            w.world.removeRigidBody(b.rb.get());
            std::erase(w.bodyList, &b);
        }
    }
    b.inWorld = false;
    b.cast = false;
    return kept;
}

btCollisionShape& PhysicsWorld::buildBodyShape(BodyState& b, const Pose& pose) {
    Body& body = *b.body;
    SceneObject& o = body.object();
    std::sort(b.members.begin(), b.members.end(),
              [](const ColliderState* x, const ColliderState* y) { return x->id < y->id; });
    b.scale = pose.scale;
    b.comScaled = scale(body.centerOfMass_, pose.scale);
    // Bullet puts a body's centre of mass at its origin, so child shapes are placed relative to
    // this point and not to the object's position.
    Vec3 comWorld = pose.position + pose.rotation * b.comScaled;
    Quat inv = pose.rotation.inverse();

    // The compound holds raw pointers to the members' shapes, so it must be gone before those are
    // replaced.
    b.compound.reset();
    btCollisionShape* shape = nullptr;
    b.material = {};
    // The members that make a shape, in place (a rebuild allocates no list).
    size_t kept = 0;
    for (ColliderState* s : b.members) {
        Collider& c = *s->collider;
        const Pose& cp = c.object().worldPose();
        ShapeDims d;
        // Members are checked again, since a pose may be unusable now. Survivors move down in
        // place: if the second of three fails, the third takes slot 1 and kept ends at 2.
        if (!finitePose(cp) || !shapeDims(c, absVec(cp.scale), d)) {
            s->body = nullptr;
            s->valid = false;
            continue;
        }
        s->shape = makePrimitive(c, d);
        s->scale = cp.scale;
        b.members[kept++] = s;
    }
    b.members.resize(kept);
    // These indices match the order in which children are added to the compound; resolveCollider
    // depends on that to turn a child index into a member.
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
    // One shape can be used directly only if it needs no offset or rotation: it sits on the body's
    // own object and its centre is the centre of mass.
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
            // World placement is turned into the body's frame: with an unrotated body whose centre
            // of mass is at (5, 0, 0), a collider centred at (7, 1, 0) lands at (2, 1, 0).
            // Normalizing removes rounding drift from the product of rotations.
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
    return *shape;
}

// Replaces b.rb with a new rigid body around the given shape, which b must keep alive for as long
// as the body uses it. Reads the scaled centre of mass and the material, so buildBodyShape has to
// run first.
void PhysicsWorld::makeRigidBody(BodyState& b, btCollisionShape& shape, float mass) {
    Body& body = *b.body;
    const Pose& pose = body.object().worldPose();
    btVector3 inertia(0, 0, 0);
    float bulletMass = body.isKinematic_ ? 0.0f : mass;
    if (bulletMass > 0) {
        // With no shape to derive inertia from, a solid sphere of radius 0.5 stands in (0.4 * m *
        // 0.25): mass 10 gives 1 about each axis, so the body can still be turned.
        if (b.members.empty())
            inertia = btVector3(1, 1, 1) * (0.4f * bulletMass * 0.25f);
        else
            shape.calculateLocalInertia(bulletMass, inertia);
    }
    btRigidBody::btRigidBodyConstructionInfo info(bulletMass, nullptr, &shape, inertia);
    info.m_startWorldTransform = toBt(pose.position + pose.rotation * b.comScaled, pose.rotation);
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
        // Without this a kinematic body standing still would fall asleep.
        rb.forceActivationState(DISABLE_DEACTIVATION);
    }
    rb.setLinearFactor(
        btVector3(body.freezePosX_ ? 0 : 1, body.freezePosY_ ? 0 : 1, body.freezePosZ_ ? 0 : 1));
    // Rotation freezes are about the body's own axes: no inertia response about a frozen axis.
    if (!body.isKinematic_ && (body.freezeRotX_ || body.freezeRotY_ || body.freezeRotZ_)) {
        // A zero inverse inertia means that no torque can start a turn about that axis.
        btVector3 invI = rb.getInvInertiaDiagLocal();
        if (body.freezeRotX_) invI.setX(0);
        if (body.freezeRotY_) invI.setY(0);
        if (body.freezeRotZ_) invI.setZ(0);
        rb.setInvInertiaDiagLocal(invI);
        // The solver uses the world-space tensor, which has to be recomputed from the changed
        // diagonal.
        rb.updateInertiaTensor();
        // The gyroscopic term divides by the (now zero) inertia and would turn about the axis.
        rb.setFlags(rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
        // The angular factor acts on world axes, so it can only stand for a freeze of the body's
        // own axes when all three are frozen.
        if (body.freezeRotX_ && body.freezeRotY_ && body.freezeRotZ_)
            rb.setAngularFactor(btVector3(0, 0, 0));
    }
    // With equal principal inertia (spheres) the gyroscopic term is zero: skip its solve.
    if (const btVector3 invI = rb.getInvInertiaDiagLocal();
        invI.x() == invI.y() && invI.y() == invI.z())
        rb.setFlags(rb.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    if (body.continuous_) {
        btVector3 lo, hi;
        shape.getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        // The thinnest half extent decides: 0.5 gives a motion threshold of 0.25 per step and a
        // swept sphere of 0.4. The floor of 0.01 keeps the threshold above zero, since zero
        // switches continuous detection off.
        float minExt = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        rb.setCcdMotionThreshold(minExt * 0.5f);
        rb.setCcdSweptSphereRadius(minExt * 0.8f);
    }
}

void PhysicsWorld::addBodyToWorld(BodyState& b, const KeptMotion& kept) {
    WorldImpl& w = *impl_;
    Body& body = *b.body;
    SceneObject& o = body.object();
    btRigidBody& rb = *b.rb;
    btCollisionShape& shape = *rb.getCollisionShape();
    b.layer = o.layer();
    // Cast bodies return from this branch without entering the Bullet world, so none of the
    // gravity or force setup below reaches them.
    if (body.castMotion_ && !body.isKinematic_) {
        // Traced, not simulated: the world moves it along a ray each step.
        b.cast = true;
        btVector3 centre(0, 0, 0);
        btScalar radius = 0;
        // The generic bounding sphere is taken around the bounding box, which would turn a sphere
        // of radius 0.5 into about 0.87; the true radius is read instead.
        if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            centre.setZero();
            radius = static_cast<btSphereShape&>(shape).getRadius();
        } else if (!b.members.empty()) {
            shape.getBoundingSphere(centre, radius);
        }
        b.castRadius = b.members.empty() ? 0.0f : static_cast<float>(radius);
        // The offset runs from the object's position, in its local axes, to the centre of the
        // traced sphere. Without members it is just the centre of mass, traced with radius 0.
        b.castOffset = b.comScaled + (b.members.empty() ? Vec3{} : vec(centre));
        b.inWorld = true;
        b.poseVersion = o.poseVersion();
        w.castList.push_back(&b);
        rb.setLinearVelocity(bt(kept.had ? kept.velocity : body.pendingVelocity_) *
                             rb.getLinearFactor());
        body.pendingVelocity_ = body.pendingAngular_ = body.pendingForce_ =
            body.pendingTorque_ = {};
        return;
    }
    w.world.addRigidBody(&rb, static_cast<int>(1u << b.layer), collideMask(settings_, b.layer));
    // Gravity is set after the insertion because addRigidBody gives the body the world's value.
    // The flag stops later changes of world gravity from reaching a body that opted out.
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
        // A rebuilt body carries on with its old velocities, and pending values are dropped. Only
        // a body's first rigid body takes the velocities and forces asked for before it existed.
        if (kept.had) {
            rb.setLinearVelocity(bt(kept.velocity) * rb.getLinearFactor());
            rb.setAngularVelocity(bt(kept.angular) * rb.getAngularFactor());
        } else {
            rb.setLinearVelocity(bt(body.pendingVelocity_) * rb.getLinearFactor());
            rb.setAngularVelocity(bt(body.pendingAngular_) * rb.getAngularFactor());
            if (!body.pendingForce_.isFinite()) body.pendingForce_ = {};
            rb.applyCentralForce(bt(body.pendingForce_));
            rb.applyTorque(bt(body.pendingTorque_));
        }
    }
    // Cleared on both paths, so a later rebuild cannot apply the same request again.
    body.pendingVelocity_ = body.pendingAngular_ = body.pendingForce_ = body.pendingTorque_ = {};
    // Triggers that move with the body take its kind (dynamic or kinematic) for pair filtering.
    for (ColliderState* t : b.triggers) {
        if (!t->object || !t->inWorld) continue;
        // Flags and filter are fixed on insertion, so the trigger is taken out and added again. It
        // also leaves the standalone list, because addStandalone appends it once more.
        w.world.removeCollisionObject(t->object.get());
        std::erase(w.standalone, t);
        addStandalone(w, settings_, *t);
    }
}

}  // namespace grit
