// The scene components that feed the bake: navmesh shapes and scene settings.
#include "engine/nav/nav_source.h"

#include "engine/core/scene_object.h"

namespace grit {

// The centre goes through the full object transform, while the size takes only the scale and the
// rotation is passed on separately.
void NavMeshSource::appendTo(NavBakeInput& input) const {
    const SceneObject& o = object();
    Vec3 s = o.lossyScale();
    Quat r = o.rotation();
    Vec3 origin = o.transformPoint(center);
    switch (shape) {
        case NavSourceShape::Box: {
            // addBox gets half sizes, the quad below full ones. Absolute values undo a mirroring
            // scale: a quad with size.x 2 and scale.x -1.5 becomes 3 wide.
            Vec3 h = scale(size, s) * 0.5f;
            input.addBox(origin, {std::abs(h.x), std::abs(h.y), std::abs(h.z)}, r, area);
            break;
        }
        case NavSourceShape::Quad:
            input.addQuad(origin, {std::abs(size.x * s.x), std::abs(size.z * s.z)}, r, area);
            break;
        case NavSourceShape::Mesh:
            // The scale keeps its sign here, unlike for the box and quad, since mirroring changes
            // where a mesh's vertices lie.
            input.addMesh(vertices, triangles, origin, r, s, area);
            break;
    }
}

void NavMeshSource::reflect(TypeBuilder<NavMeshSource>& t) {
    t.field("shape", &NavMeshSource::shape)
        .field("center", &NavMeshSource::center)
        .field("size", &NavMeshSource::size)
        .field("vertices", &NavMeshSource::vertices)
        .field("triangles", &NavMeshSource::triangles)
        .field("area", &NavMeshSource::area);
}

void NavSceneSettings::reflect(TypeBuilder<NavSceneSettings>& t) {
    t.field("settings", &NavSceneSettings::settings);
}

}  // namespace grit
