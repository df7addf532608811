// Which kind of device the player used last: touches, or keyboard, mouse and pad.
#include "game/common/input_mode.h"

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/input/input_system.h"

namespace game {

namespace {
// A pad stick resting a little off centre is no input.
constexpr float kPadAxisThreshold = 0.5f;
}  // namespace

InputMode& InputMode::of(grit::Engine& engine) {
    if (InputMode* m = engine.system<InputMode>()) return *m;
    return engine.addSystem(std::make_unique<InputMode>());
}

void InputMode::beginFrame(grit::Engine& engine) {
    const auto* in = engine.system<grit::input::InputSystem>();
    if (!in) return;
    using grit::input::EventType;
    for (const grit::input::InputEvent& e : in->frameEvents()) {
        switch (e.type) {
            case EventType::TouchDown:
            case EventType::TouchMove:
                lastWasTouch_ = true;
                break;
            case EventType::KeyDown:
            case EventType::MouseDown:
            case EventType::MouseWheel:
            case EventType::PadButtonDown:
                lastWasTouch_ = false;
                break;
            case EventType::MouseMove:
                if (e.dx != 0 || e.dy != 0) lastWasTouch_ = false;
                break;
            case EventType::PadAxisMotion:
                if (std::abs(e.value) > kPadAxisThreshold) lastWasTouch_ = false;
                break;
            default:
                break;
        }
    }
}

}  // namespace game
