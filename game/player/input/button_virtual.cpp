// The touch HUD's push button: pointer down and up become the held flag and one-frame edges.
#include "game/player/input/button_virtual.h"

#include "engine/core/engine.h"

namespace game {

grit::Sequence ButtonVirtual::clearAtEndOfFrame(bool ButtonVirtual::*flag) {
    co_await grit::wait::endOfFrame();
    this->*flag = false;
}

void ButtonVirtual::onPointerDown(const grit::PointerEvent&) {
    IsPressed = IsPressedVisual = IsPressedDown = true;
    IsPressedUp = false;
    startSequence(clearAtEndOfFrame(&ButtonVirtual::IsPressedDown));
}

void ButtonVirtual::onPointerUp(const grit::PointerEvent& e) {
    // A release made because the button went away: its edge could never be cleared on a
    // switched-off object, so nothing is left set.
    if (e.lostCapture || !isLive()) {
        release();
        return;
    }
    IsPressed = IsPressedVisual = IsPressedDown = false;
    IsPressedUp = true;
    startSequence(clearAtEndOfFrame(&ButtonVirtual::IsPressedUp));
}

void ButtonVirtual::onDisabled() {
    release();
}

void ButtonVirtual::release() {
    IsPressed = IsPressedVisual = IsPressedDown = IsPressedUp = false;
}

void ButtonVirtual::reflect(grit::TypeBuilder<ButtonVirtual>& t) {
    t.field("IsPressed", &ButtonVirtual::IsPressed)
        .field("IsPressedVisual", &ButtonVirtual::IsPressedVisual)
        .field("IsPressedDown", &ButtonVirtual::IsPressedDown)
        .field("IsPressedUp", &ButtonVirtual::IsPressedUp);
}

}  // namespace game
