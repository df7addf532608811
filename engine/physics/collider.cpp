// The collider components: their shapes and materials, and the point and bounds tests that
// need no world.
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace grit {

namespace {
// Looked up afresh on each call, so the callers test for null and do nothing when no physics world
// is installed.
PhysicsWorld* worldOf(const Component& c) {
    return c.engine().system<PhysicsWorld>();
}
}  // namespace

// A null state_ means the world holds nothing for this collider, so the lookup is skipped.
// Otherwise the world, which owns that state, is told before the component's memory goes.
Collider::~Collider() {
    if (state_)
        if (PhysicsWorld* w = worldOf(*this)) w->colliderRemoved(*this);
}

void Collider::onEnabled() {
    if (PhysicsWorld* w = worldOf(*this)) w->colliderChanged(*this);
}

void Collider::onDisabled() {
    if (PhysicsWorld* w = worldOf(*this)) w->colliderRemoved(*this);
}

// While the collider is not live the setters only store their values; onEnabled makes the same
// colliderChanged call later.
void Collider::shapeChanged() {
    if (!isLive()) return;
    if (PhysicsWorld* w = worldOf(*this)) w->colliderChanged(*this);
}

void Collider::setTrigger(bool on) {
    // Setting the same value again costs no rebuild. The other setters have no such test and
    // notify the world each time.
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    shapeChanged();
}

void Collider::setCenter(Vec3 c) {
    // A refused centre leaves the old one in place and does not notify the world.
    if (!c.isFinite()) {
        log::warning("Collider on '" + object().path() + "': non-finite centre ignored");
        return;
    }
    center_ = c;
    shapeChanged();
}

void Collider::setMaterial(const PhysicsMaterial& m) {
    material_ = m;
    shapeChanged();
}

Body* Collider::attachedBody() const {
    // Null in two cases: the world has no state for the collider yet, or the state has no body
    // because the collider is static.
    return state_ && state_->body ? state_->body->body : nullptr;
}

bool Collider::inWorld() const {
    return state_ && state_->inWorld;
}

bool Collider::containsPoint(Vec3 worldPoint) const {
    if (shape() == ColliderShape::Mesh) return false;
    const Pose& pose = object().worldPose();
    Vec3 s = pose.scale;
    Vec3 abs{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    Vec3 centre = pose.transformPoint(center_);
    // Only the rotation is undone here. The point stays in world units and the sizes below are
    // scaled instead, so a zero scale causes no division, and the absolute values keep a mirrored
    // object's sizes positive.
    Vec3 p = pose.rotation.inverse() * (worldPoint - centre);
    switch (shape()) {
        case ColliderShape::Box: {
            Vec3 h = scale(static_cast<const BoxCollider*>(this)->size(), abs) * 0.5f;
            return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
        }
        case ColliderShape::Sphere: {
            // The largest axis scale is used, so an unevenly scaled sphere stays a sphere: radius
            // 0.5 under scale (1, 3, 2) gives 1.5.
            float r = static_cast<const SphereCollider*>(this)->radius() *
                      std::max({abs.x, abs.y, abs.z});
            return p.lengthSquared() <= r * r;
        }
        case ColliderShape::Capsule: {
            auto* c = static_cast<const CapsuleCollider*>(this);
            float r = c->radius() * std::max(abs.x, abs.z);
            // Half the length of the inner segment, without the caps: height 2 and radius 0.5 at
            // scale 1 give 0.5. A capsule shorter than its two caps would go negative, so it is
            // held at 0 and becomes a sphere; this also keeps the clamp range below in order.
            float half = std::max(0.0f, c->height() * abs.y * 0.5f - r);
            float y = std::clamp(p.y, -half, half);
            return (p - Vec3{0, y, 0}).lengthSquared() <= r * r;
        }
        default:
            return false;
    }
}

namespace {
// Half sizes of a local box of half sizes `h` turned by `r`, along the world axes.
Vec3 rotatedExtents(const Quat& r, Vec3 h) {
    // Each turned half edge adds its absolute share to each world axis. A box of half sizes (1, 1,
    // 1) turned 45° about y reaches 0.707 + 0.707 = 1.414 along x and z, and still 1 along y.
    const Vec3 ax = r * Vec3{h.x, 0, 0}, ay = r * Vec3{0, h.y, 0}, az = r * Vec3{0, 0, h.z};
    return {std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x),
            std::fabs(ax.y) + std::fabs(ay.y) + std::fabs(az.y),
            std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z)};
}
// Clamps each axis on its own; std::clamp needs lo ≤ hi on each of them.
Vec3 clampBox(Vec3 p, Vec3 lo, Vec3 hi) {
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
}
}  // namespace

ColliderBounds Collider::bounds() const {
    const Pose& pose = object().worldPose();
    const Vec3 s = pose.scale;
    const Vec3 abs{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    const Vec3 centre = pose.transformPoint(center_);
    switch (shape()) {
        case ColliderShape::Box: {
            Vec3 h = scale(static_cast<const BoxCollider*>(this)->size(), abs) * 0.5f;
            return {centre, rotatedExtents(pose.rotation, h)};
        }
        case ColliderShape::Sphere: {
            float r = static_cast<const SphereCollider*>(this)->radius() *
                      std::max({abs.x, abs.y, abs.z});
            return {centre, {r, r, r}};
        }
        case ColliderShape::Capsule: {
            auto* c = static_cast<const CapsuleCollider*>(this);
            float r = c->radius() * std::max(abs.x, abs.z);
            float half = std::max(0.0f, c->height() * abs.y * 0.5f - r);
            // The segment's ends lie at plus and minus this vector, so its absolute parts plus the
            // radius bound both caps. Lying along x with half 0.5 and radius 0.5, the extents are
            // (1, 0.5, 0.5).
            Vec3 axis = pose.rotation * Vec3{0, half, 0};
            return {centre,
                    Vec3{std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z)} + Vec3{r, r, r}};
        }
        case ColliderShape::Mesh: {
            auto* m = static_cast<const MeshCollider*>(this);
            // An empty mesh gives a box of zero size at the object's position, and the read of
            // vertex 0 below is never reached.
            if (m->vertices().empty()) return {pose.position, {}};
            // Both corners start from a real vertex, as starting from zero would pull the world
            // origin into the box. Vertices go through the pose alone; center_ plays no part for
            // meshes.
            Vec3 lo = pose.transformPoint(m->vertices()[0]), hi = lo;
            for (Vec3 v : m->vertices()) {
                Vec3 w = pose.transformPoint(v);
                lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
                hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
            }
            return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
        }
    }
    return {centre, {}};
}

Vec3 Collider::closestPoint(Vec3 worldPoint) const {
    const Pose& pose = object().worldPose();
    const Vec3 s = pose.scale;
    const Vec3 abs{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    const Vec3 centre = pose.transformPoint(center_);
    switch (shape()) {
        case ColliderShape::Box: {
            Vec3 h = scale(static_cast<const BoxCollider*>(this)->size(), abs) * 0.5f;
            Vec3 p = pose.rotation.inverse() * (worldPoint - centre);
            // A point inside passes the clamp unchanged and comes back as itself, up to rounding.
            return centre + pose.rotation * clampBox(p, h * -1.0f, h);
        }
        case ColliderShape::Sphere: {
            float r = static_cast<const SphereCollider*>(this)->radius() *
                      std::max({abs.x, abs.y, abs.z});
            Vec3 d = worldPoint - centre;
            float len = d.length();
            // For a radius of zero or more, the first branch also takes a point exactly at the
            // centre, so the division never sees a zero length.
            return len <= r ? worldPoint : centre + d * (r / len);
        }
        case ColliderShape::Capsule: {
            auto* c = static_cast<const CapsuleCollider*>(this);
            float r = c->radius() * std::max(abs.x, abs.z);
            float half = std::max(0.0f, c->height() * abs.y * 0.5f - r);
            Vec3 p = pose.rotation.inverse() * (worldPoint - centre);
            // The nearest point on the inner segment; the rest is the sphere case around it. With
            // half 0.5 and radius 0.5, p = (2, 0.25, 0) gives q = (0, 0.25, 0), d = (2, 0, 0) and
            // the result (0.5, 0.25, 0).
            Vec3 q{0, std::clamp(p.y, -half, half), 0};
            Vec3 d = p - q;
            float len = d.length();
            Vec3 local = len <= r ? p : q + d * (r / len);
            return centre + pose.rotation * local;
        }
        case ColliderShape::Mesh: {
            // Goes through all the vertices on each call, so the cost grows with the mesh.
            ColliderBounds b = bounds();
            return clampBox(worldPoint, b.min(), b.max());
        }
    }
    return worldPoint;
}

void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    shapeChanged();
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}

void MeshCollider::setMesh(std::vector<Vec3> vertices, std::vector<int> indices) {
    // Both arrays are in place before the world is notified, so it never meets new vertices with
    // old indices. Callers that move their vectors in avoid a copy.
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    shapeChanged();
}

}  // namespace grit
