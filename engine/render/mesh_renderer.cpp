// The mesh renderer component: a mesh with a simple material, on its object or following a bone.
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace grit::render {

void MeshRenderer::reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("color", &MeshRenderer::color)
        .field("texture", &MeshRenderer::texture)
        .field("lit", &MeshRenderer::lit)
        .field("castShadows", &MeshRenderer::castShadows)
        .field("bone", &MeshRenderer::bone)
        .field("offsetPosition", &MeshRenderer::offsetPosition)
        .field("offsetRotation", &MeshRenderer::offsetRotation)
        .field("offsetScale", &MeshRenderer::offsetScale);
}
void MeshRenderer::onEnabled() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void MeshRenderer::onDisabled() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}

}  // namespace grit::render
