// The movement stick: a drag across its base becomes a deflection of at most length 1, shown by
// the knob.
#include "game/player/input/joystick_virtual.h"

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"

namespace game {

namespace {
// An unset image gives null, which callers must check.
grit::RectTransform* rectOf(const grit::Ref<grit::Image>& image) {
    grit::Image* i = image.get();
    return i ? i->object().getComponent<grit::RectTransform>() : nullptr;
}
}  // namespace

// The press already counts as a drag, so touching the base off centre moves the character at once.
void JoystickVirtual::onPointerDown(const grit::PointerEvent& e) {
    IsPressed = true;
    dragTo(e.position);
}

void JoystickVirtual::onDrag(const grit::PointerEvent& e) {
    dragTo(e.position);
}

void JoystickVirtual::onPointerUp(const grit::PointerEvent&) {
    reset();
}

void JoystickVirtual::onDisabled() {
    reset();
}

void JoystickVirtual::dragTo(grit::Vec2 screen) {
    const grit::RectTransform* base = rectOf(BackgroundImage);
    grit::Vec2 local;
    // Without a usable point the last deflection stays as it was.
    if (!base || !base->screenPointToLocal(screen, local)) return;
    // Measured from the base's centre, whatever its pivot: -1 at one edge, 1 at the other.
    const grit::Rect2& r = base->rect();
    const grit::Vec2 size = r.size();
    // Written as negations so that a NaN size is refused along with zero, before the division
    // below.
    if (!(size.x > 0) || !(size.y > 0)) return;
    const grit::Vec2 c = r.center();
    grit::Vec3 v{2 * (local.x - c.x) / size.x, 0, 2 * (local.y - c.y) / size.y};
    const float len = v.length();
    // Only shortens, so small deflections stay analogue. A corner at (1, 1) becomes about (0.71,
    // 0.71), which keeps diagonals no faster than straight movement.
    if (len > 1) v = v / len;
    _inputVector = v;
    if (grit::RectTransform* knob = rectOf(JoystickImage))
        knob->anchoredPosition = {v.x * size.x * JoystickMaxDistance,
                                  v.z * size.y * JoystickMaxDistance};
}

// A zero deflection is also what makes Horizontal and Vertical hand back the engine's axis.
void JoystickVirtual::reset() {
    IsPressed = false;
    _inputVector = {};
    if (grit::RectTransform* knob = rectOf(JoystickImage)) knob->anchoredPosition = {0, 0};
}

void JoystickVirtual::reflect(grit::TypeBuilder<JoystickVirtual>& t) {
    t.field("JoystickMaxDistance", &JoystickVirtual::JoystickMaxDistance)
        .field("BackgroundImage", &JoystickVirtual::BackgroundImage)
        .field("JoystickImage", &JoystickVirtual::JoystickImage)
        .field("IsPressed", &JoystickVirtual::IsPressed);
}

}  // namespace game
