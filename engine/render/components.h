#pragma once
// The render components, one header each. Each registers with the RenderSystem while live;
// without one (headless) they are plain data and cost nothing. Fields are public so scene files
// can set them.
#include "engine/render/billboard.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace grit {
class TypeRegistry;
}  // namespace grit

namespace grit::render {

/// Registers every render component type (Camera, Light, MeshRenderer, ParticleSystem,
/// LineRenderer, Billboard) with its fields.
void registerRenderTypes(TypeRegistry& types);

}  // namespace grit::render
