#pragma once
// A stencil cut-out for a subtree.
#include "engine/core/reflection.h"
#include "engine/ui/ui_component.h"

namespace grit {

/// Cuts its children to its own shape (the graphic on its object, else its rect) through the
/// stencil buffer. Pointers outside the rect do not hit the children.
class Mask : public UiComponent {
  public:
    UiKind uiKind() const override { return UiKind::Mask; }

    /// Draw the mask's own graphic as well as cutting with it.
    bool showMaskGraphic = true;

    static void reflect(TypeBuilder<Mask>& t) {
        t.field("showMaskGraphic", &Mask::showMaskGraphic);
    }
};

}  // namespace grit
