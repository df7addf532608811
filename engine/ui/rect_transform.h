#pragma once
// A rectangle laid out inside its parent's: anchors (fractions of the parent), pivot (fraction
// of itself), anchored position and size delta, in canvas units. The object's local scale
// scales the rect about its pivot and is inherited by children. The layout pass fills the
// screen-space results.
#include "engine/core/reflection.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_types.h"

namespace grit {

class RectTransform : public UiComponent {
  public:
    UiKind uiKind() const override { return UiKind::Rect; }

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    /// Pivot position relative to the anchor reference point.
    Vec2 anchoredPosition{0, 0};
    /// Size minus the size of the anchor area.
    Vec2 sizeDelta{100, 100};

    /// Distance of the rect's lower-left corner from the lower-left anchor.
    Vec2 offsetMin() const;
    /// Distance of the rect's upper-right corner from the upper-right anchor.
    Vec2 offsetMax() const;
    void setOffsets(Vec2 offsetMin, Vec2 offsetMax);
    /// Anchors at the parent's corners, no offsets: fills the parent.
    void stretchToParent();

    // Results of the last layout.
    /// The rect in its own units, relative to the pivot.
    const Rect2& rect() const { return localRect_; }
    /// The rect on screen (pixels, y up).
    const Rect2& screenRect() const { return screenRect_; }
    /// Screen pixels per local unit.
    Vec2 screenScale() const { return scale_; }
    /// Screen position of the pivot.
    Vec2 screenPivot() const { return origin_; }
    /// Screen point to the rect's local point (relative to the pivot); false when the rect has
    /// no area on screen.
    bool screenPointToLocal(Vec2 screen, Vec2& local) const;

    /// Lays this rect out inside a parent whose local rect is `parentRect`, whose pivot sits at
    /// `parentOrigin` on screen with `parentScale` pixels per unit.
    void layoutIn(const Rect2& parentRect, Vec2 parentOrigin, Vec2 parentScale);
    /// Sets the results directly (canvases, objects without a rect).
    void setLayout(const Rect2& localRect, Vec2 origin, Vec2 scale);

    static void reflect(TypeBuilder<RectTransform>& t);

  private:
    Rect2 localRect_;
    Rect2 screenRect_;
    Vec2 origin_;
    Vec2 scale_{1, 1};
    Vec2 parentSize_{0, 0};  // of the last layout, for the offset helpers
};

}  // namespace grit
