#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"

namespace grit {

namespace {
PhysicsWorld* worldOf(const Component& c) {
    return c.engine().system<PhysicsWorld>();
}
}  // namespace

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

void Collider::shapeChanged() {
    if (!isLive()) return;
    if (PhysicsWorld* w = worldOf(*this)) w->colliderChanged(*this);
}

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    isTrigger_ = on;
    shapeChanged();
}

void Collider::setCenter(Vec3 c) {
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
    Vec3 p = pose.rotation.inverse() * (worldPoint - centre);
    switch (shape()) {
        case ColliderShape::Box: {
            Vec3 h = scale(static_cast<const BoxCollider*>(this)->size(), abs) * 0.5f;
            return std::fabs(p.x) <= h.x && std::fabs(p.y) <= h.y && std::fabs(p.z) <= h.z;
        }
        case ColliderShape::Sphere: {
            float r = static_cast<const SphereCollider*>(this)->radius() *
                      std::max({abs.x, abs.y, abs.z});
            return p.lengthSquared() <= r * r;
        }
        case ColliderShape::Capsule: {
            auto* c = static_cast<const CapsuleCollider*>(this);
            float r = c->radius() * std::max(abs.x, abs.z);
            float half = std::max(0.0f, c->height() * abs.y * 0.5f - r);
            float y = std::clamp(p.y, -half, half);
            return (p - Vec3{0, y, 0}).lengthSquared() <= r * r;
        }
        default:
            return false;
    }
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
    vertices_ = std::move(vertices);
    indices_ = std::move(indices);
    shapeChanged();
}

}  // namespace grit
