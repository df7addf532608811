// The line renderer component: a camera-facing ribbon through points.
#include "engine/render/line_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace grit::render {

// Exposes the ribbon's points, widths and colours by name through reflection, and ties its
// registration with the RenderSystem to being enabled. The geometry itself is built in
// drawEffects.
void LineRenderer::reflect(TypeBuilder<LineRenderer>& t) {
    t.field("positions", &LineRenderer::positions)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace);
}
void LineRenderer::onEnabled() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void LineRenderer::onDisabled() {
    // The null check lets the component be disabled where no RenderSystem exists.
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}

}  // namespace grit::render
