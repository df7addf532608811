#pragma once
// An on-screen push button of the touch HUD: held while a finger is on it, pressed during the
// frame of the press and released during the frame of the release. Switched off while held
// (hidden by the HUD, its panel closed) it lets go of everything at once: no edge is left
// standing for the next time it shows.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/pointer_handler.h"

namespace game {

class ButtonVirtual : public grit::Component, public grit::PointerHandler {
  public:
    /// A pointer is holding the button.
    bool IsPressed = false;
    /// Drives the pressed look (MobileHUDAnimation).
    bool IsPressedVisual = false;
    /// True only during the frame of the press.
    bool IsPressedDown = false;
    /// True only during the frame of the release.
    bool IsPressedUp = false;

    void onPointerDown(const grit::PointerEvent& e) override;
    void onPointerUp(const grit::PointerEvent& e) override;
    void onDisabled() override;

    /// Every flag false, no edge pending.
    void release();

    static void reflect(grit::TypeBuilder<ButtonVirtual>& t);

  private:
    grit::Sequence clearAtEndOfFrame(bool ButtonVirtual::*flag);
};

}  // namespace game
