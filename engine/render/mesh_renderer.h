#pragma once
// The mesh renderer component: a mesh with a simple material, on its object or following a bone.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit {
class SceneObject;
}  // namespace grit

namespace grit::render {

class GpuMesh;
class Texture;

/// Draws a mesh with a simple material. With `bone` set it is a part of a character: it follows
/// that bone object (plus the offsets) instead of its own object, the skinned look of the
/// animation system.
class MeshRenderer : public Component {
  public:
    /// "box", "sphere", "capsule", "cylinder", "plane", "quad", or a content path to an .obj,
    /// .gltf or .glb file.
    std::string mesh = "box";
    Color color = Color::white();
    /// Content path of a PNG, or empty.
    std::string texture;
    bool lit = true;
    bool castShadows = true;
    Ref<SceneObject> bone;
    Vec3 offsetPosition;
    /// Euler degrees.
    Vec3 offsetRotation;
    Vec3 offsetScale{1, 1, 1};

    static void reflect(TypeBuilder<MeshRenderer>& t);
    void onEnabled() override;
    void onDisabled() override;

    // Resolved by the RenderSystem when `mesh` or `texture` change.
    const GpuMesh* gpuMesh_ = nullptr;
    uint32_t meshIndex_ = 0;
    std::string resolvedMesh_;
    const Texture* gpuTexture_ = nullptr;
    uint32_t textureIndex_ = 0;
    std::string resolvedTexture_;
};

}  // namespace grit::render
