#pragma once
// Base of everything the UI draws: colour, visibility, raycast-target flag, mask test.
#include "engine/core/reflection.h"
#include "engine/ui/ui_component.h"
#include "engine/ui/ui_types.h"

namespace grit {

/// What a graphic needs to build its triangles this frame.
struct UiBuildContext {
    UiSystem& ui;
    Rect2 rect;   // screen rect
    Vec2 scale;   // screen pixels per unit
    Color color;  // colour x tint x group alpha
};

class Graphic : public UiComponent {
  public:
    UiKind uiKind() const override { return UiKind::Graphic; }

    Color color = Color::white();
    /// Pointers hit this graphic and stop here. Off by default: a graphic without a pointer
    /// handler above it would only swallow touches meant for what lies behind.
    bool raycastTarget = false;
    /// Drawn or not; independent of the object's active flag, and of hit-testing.
    bool visible = true;
    /// Draw only outside the enclosing masks (an inverted cut-out) instead of inside.
    bool drawOutsideMask = false;

    /// Multiplied into the colour by a button or slider that uses this graphic.
    Color tint = Color::white();

    /// Appends this frame's triangles.
    virtual void buildMesh(UiDrawList& out, const UiBuildContext& ctx) = 0;

    static void reflect(TypeBuilder<Graphic>& t) {
        t.field("color", &Graphic::color)
            .field("raycastTarget", &Graphic::raycastTarget)
            .field("visible", &Graphic::visible);
    }
};

}  // namespace grit
