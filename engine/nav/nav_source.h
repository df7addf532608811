#pragma once
// Scene content for the bake: shapes marked as navmesh input, and the per-scene settings.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/nav/nav_types.h"

namespace grit {

enum class NavSourceShape : int32_t { Box = 0, Quad = 1, Mesh = 2 };

/// Marks a shape of its object as bake input with an area. Shapes are in the object's local
/// space and follow its world pose (scale included).
class NavMeshSource : public Component {
  public:
    NavSourceShape shape = NavSourceShape::Box;
    /// Local offset of the shape.
    Vec3 center;
    /// Full size of the box; a quad uses x and z.
    Vec3 size = Vec3::one();
    /// Local vertices and triangle indices of a Mesh shape.
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    NavArea area = NavArea::Walkable;

    /// Appends the shape, in world space, to `input`.
    void appendTo(NavBakeInput& input) const;

    static void reflect(TypeBuilder<NavMeshSource>& t);
};

/// Bake settings of the scene it sits in (the first one found counts).
class NavSceneSettings : public Component {
  public:
    NavBakeSettings settings;
    static void reflect(TypeBuilder<NavSceneSettings>& t);
};

}  // namespace grit
