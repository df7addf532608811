// The billboard component: a flat coloured quad, facing the camera or lying in its object's plane.
#include "engine/render/billboard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace grit::render {

void Billboard::reflect(TypeBuilder<Billboard>& t) {
    t.field("size", &Billboard::size)
        .field("color", &Billboard::color)
        .field("faceCamera", &Billboard::faceCamera)
        .field("round", &Billboard::round);
}
void Billboard::onEnabled() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void Billboard::onDisabled() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}

}  // namespace grit::render
