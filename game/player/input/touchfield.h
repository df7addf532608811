#pragma once
// A look area of the touch HUD: the finger that went down on it is followed by its touch id, and
// how far it moved since the last frame is the look input. Fingers on other controls, lifted
// before or after, never take its place.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"
#include "engine/ui/pointer_handler.h"

namespace game {

class Touchfield : public grit::Component, public grit::PointerHandler {
  public:
    /// Before the input system, which reads this frame's distance.
    static constexpr int kExecutionOrder = -1100;

    /// Pointer movement since the previous frame, in screen pixels (x right, y up).
    grit::Vec2 TouchDistance;
    /// Pointer position of the previous frame, screen pixels from the top-left corner.
    grit::Vec2 PointerOld;
    /// The touch that went down on the field (the mouse is -1).
    int32_t PointerId = -1;
    /// A pointer is down on the field.
    bool Pressed = false;

    void onPointerDown(const grit::PointerEvent& e) override;
    void onPointerUp(const grit::PointerEvent& e) override;
    void onDisabled() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<Touchfield>& t);

  private:
    /// Where the followed pointer is now; false when the platform no longer reports it.
    bool pointerPosition(grit::Vec2& out) const;
};

}  // namespace game
