// The look area: the movement of its own finger, found by touch id every frame.
#include "game/player/input/touchfield.h"

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_types.h"

namespace game {

bool Touchfield::pointerPosition(grit::Vec2& out) const {
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (!in) return false;
    if (PointerId == grit::kMousePointerId) {
        out = in->mousePosition();
        return true;
    }
    const grit::input::Touch* t = in->touch(PointerId);
    if (!t) return false;
    out = t->position;
    return true;
}

void Touchfield::onPointerDown(const grit::PointerEvent& e) {
    Pressed = true;
    PointerId = e.pointerId;
    TouchDistance = {};
    // The press is measured from where the platform saw it (screen pixels, not UI units).
    if (!pointerPosition(PointerOld)) PointerOld = {};
}

void Touchfield::onPointerUp(const grit::PointerEvent& e) {
    if (e.pointerId != PointerId) return;
    Pressed = false;
    TouchDistance = {};
}

void Touchfield::onDisabled() {
    Pressed = false;
    TouchDistance = {};
}

void Touchfield::onFrame() {
    grit::Vec2 now;
    if (!Pressed || !pointerPosition(now)) {
        TouchDistance = {};
        return;
    }
    // Platform pixels run downwards; the look input is up-positive like the mouse's.
    TouchDistance = {now.x - PointerOld.x, PointerOld.y - now.y};
    PointerOld = now;
}

void Touchfield::reflect(grit::TypeBuilder<Touchfield>& t) {
    t.field("TouchDistance", &Touchfield::TouchDistance)
        .field("PointerOld", &Touchfield::PointerOld)
        .field("PointerId", &Touchfield::PointerId)
        .field("Pressed", &Touchfield::Pressed);
}

}  // namespace game
