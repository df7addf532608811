// Registering the render component types for scene files.
#include "engine/render/components.h"

#include "engine/core/reflection.h"

namespace grit::render {

void registerRenderTypes(TypeRegistry& types) {
    types.add<Camera>("Camera");
    types.add<Light>("Light");
    types.add<MeshRenderer>("MeshRenderer");
    types.add<ParticleSystem>("ParticleSystem");
    types.add<LineRenderer>("LineRenderer");
    types.add<Billboard>("Billboard");
}

}  // namespace grit::render
