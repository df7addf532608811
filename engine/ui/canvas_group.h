#pragma once
// Settings for a whole subtree: alpha multiplied into every graphic below, whether its
// buttons respond, and whether it can be hit at all.
#include "engine/core/reflection.h"
#include "engine/ui/ui_component.h"

namespace grit {

class CanvasGroup : public UiComponent {
  public:
    UiKind uiKind() const override { return UiKind::Group; }

    /// Clamped to [0, 1] when applied. Alpha 0 still blocks pointers unless `blocksRaycasts`
    /// is off.
    float alpha = 1;
    /// Off: buttons and sliders below show disabled and ignore pointers.
    bool interactable = true;
    /// Off: nothing below can be hit; pointers pass through to what lies under.
    bool blocksRaycasts = true;

    static void reflect(TypeBuilder<CanvasGroup>& t) {
        t.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    }
};

}  // namespace grit
