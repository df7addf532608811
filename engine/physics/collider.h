#pragma once
// Collider components. A collider joins the nearest body on its object or above it (a compound
// body when there are several); without a body it is static and follows its object's transform.
// Triggers never push: they report enter, stay and exit instead.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/physics/physics_types.h"

namespace grit {

class PhysicsWorld;
namespace physics_detail {
struct ColliderState;
}

enum class ColliderShape : uint8_t { Box, Sphere, Capsule, Mesh };

/// An axis-aligned world box.
struct ColliderBounds {
    Vec3 center;
    /// Half sizes.
    Vec3 extents;
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
};

class Collider : public Component {
  public:
    ~Collider() override;
    virtual ColliderShape shape() const = 0;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    /// Offset of the shape's centre in the object's local space.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    const PhysicsMaterial& material() const { return material_; }
    void setMaterial(const PhysicsMaterial& m);

    /// The body this collider moves with, or null when static (valid after the next step/query).
    Body* attachedBody() const;
    /// True when the collider takes part in the world (live, valid sizes, world installed).
    bool inWorld() const;
    /// Whether a world point lies inside the shape (meshes: never).
    bool containsPoint(Vec3 worldPoint) const;
    /// World box around the exact shape (no collision margin).
    ColliderBounds bounds() const;
    /// The point of the shape nearest to a world point; the point itself when inside. Meshes
    /// answer with the nearest point of their bounds.
    Vec3 closestPoint(Vec3 worldPoint) const;

    void onEnabled() override;
    void onDisabled() override;

    static void reflect(TypeBuilder<Collider>& t) {
        t.field("isTrigger", &Collider::isTrigger_)
            .field("center", &Collider::center_)
            .field("material", &Collider::material_);
    }

  protected:
    /// Shape values changed: the world rebuilds the shape before its next step or query.
    void shapeChanged();

  private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    Vec3 center_;
    PhysicsMaterial material_;
    physics_detail::ColliderState* state_ = nullptr;  // owned by the world
};

class BoxCollider : public Collider {
  public:
    using ReflectBase = Collider;
    ColliderShape shape() const override { return ColliderShape::Box; }
    /// Full edge lengths in local units.
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);
    static void reflect(TypeBuilder<BoxCollider>& t) { t.field("size", &BoxCollider::size_); }

  private:
    Vec3 size_ = Vec3::one();
};

class SphereCollider : public Collider {
  public:
    using ReflectBase = Collider;
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    float radius() const { return radius_; }
    void setRadius(float r);
    static void reflect(TypeBuilder<SphereCollider>& t) {
        t.field("radius", &SphereCollider::radius_);
    }

  private:
    float radius_ = 0.5f;
};

/// A capsule along the local y axis; `height` includes both caps.
class CapsuleCollider : public Collider {
  public:
    using ReflectBase = Collider;
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    void setRadius(float r);
    void setHeight(float h);
    static void reflect(TypeBuilder<CapsuleCollider>& t) {
        t.field("radius", &CapsuleCollider::radius_).field("height", &CapsuleCollider::height_);
    }

  private:
    float radius_ = 0.5f;
    float height_ = 2;
};

/// A static triangle mesh. It never joins a body: it follows its object's transform.
class MeshCollider : public Collider {
  public:
    using ReflectBase = Collider;
    ColliderShape shape() const override { return ColliderShape::Mesh; }
    const std::vector<Vec3>& vertices() const { return vertices_; }
    /// Three indices per triangle.
    const std::vector<int>& indices() const { return indices_; }
    void setMesh(std::vector<Vec3> vertices, std::vector<int> indices);
    static void reflect(TypeBuilder<MeshCollider>& t) {
        t.field("vertices", &MeshCollider::vertices_).field("indices", &MeshCollider::indices_);
    }

  private:
    std::vector<Vec3> vertices_;
    std::vector<int> indices_;
};

}  // namespace grit
