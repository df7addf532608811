// The canvas component: its scale to the screen.
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/ui/ui_system.h"

namespace grit {

// Registration follows the enabled state, so `onDisabled` has to undo it; without a UI system
// neither does anything.
void Canvas::onEnabled() {
    if (UiSystem* ui = uiSystem()) ui->addCanvas(*this);
}

void Canvas::onDisabled() {
    if (UiSystem* ui = uiSystem()) ui->removeCanvas(*this);
}

float Canvas::resolvedScale(Vec2 screen) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // A size of zero or less has no usable ratio or logarithm, so the scale falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    float w = std::log2(screen.x / referenceResolution.x);
    float h = std::log2(screen.y / referenceResolution.y);
    float m = matchWidthOrHeight < 0 ? 0 : (matchWidthOrHeight > 1 ? 1 : matchWidthOrHeight);
    // Blending logarithms makes doubling and halving cancel out: a 3840x1080 screen over 1920x1080
    // gives w = 1 and h = 0, so a match of 0.5 returns 2^0.5, about 1.41.
    return std::exp2(w + (h - w) * m);
}

void Canvas::reflect(TypeBuilder<Canvas>& t) {
    t.field("scaleMode", &Canvas::scaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleFactor", &Canvas::scaleFactor)
        .field("sortOrder", &Canvas::sortOrder);
}

}  // namespace grit
