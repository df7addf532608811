// The directional light component: colour, ambient and shadow settings.
#include "engine/render/light.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace grit::render {

// Exposes the light's settings by name through reflection, and signs the component up with the
// RenderSystem when enabled and off again when disabled.
void Light::reflect(TypeBuilder<Light>& t) {
    t.field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("ambient", &Light::ambient)
        .field("shadows", &Light::shadows)
        .field("shadowDistance", &Light::shadowDistance);
}
void Light::onEnabled() {
    // Without a RenderSystem the lookup gives null and the light is simply not registered.
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void Light::onDisabled() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}

}  // namespace grit::render
