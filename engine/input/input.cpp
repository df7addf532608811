// Building one frame's input state from its events: keys, buttons, axes, touches.
#include "engine/input/input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace grit::input {

namespace {

// Bit 1 is held, 2 went down this frame, 4 came up this frame. A press takes 0 to 3, and the next
// frame starts from 1.
void setDown(uint8_t& s) {
    if (!(s & 1)) s |= 2;  // a repeat of a held control is no new press
    s |= 1;
}
void setUp(uint8_t& s) {
    // Only a held control gives a release edge. A tap within one frame goes 0, 3, 6: both edges
    // are set and it is no longer held.
    if (s & 1) s |= 4;
    s &= static_cast<uint8_t>(~1u);
}

float moveTowards(float v, float target, float step) {
    // Landing on the target when it is within reach prevents overshoot and jitter around it.
    if (std::fabs(target - v) <= step) return target;
    return v + (target > v ? step : -step);
}

float applyDeadZone(float v, float dz) {
    float a = std::fabs(v);
    if (a <= dz) return 0;
    // Stretches the rest of the range so output starts from 0 at the edge of the zone: with a zone
    // of 0.2, 0.6 gives 0.5 and -0.6 gives -0.5.
    float out = std::min(1.0f, (a - dz) / (1.0f - dz));
    return v < 0 ? -out : out;
}

}  // namespace

Input::Input(InputMap map) {
    setMap(std::move(map));
}

void Input::setMap(InputMap map) {
    map_ = std::move(map);
    // Named state is sized to the new map and starts at zero, while the raw device state stays.
    // Indices looked up in the old map must be looked up again.
    buttonState_.assign(map_.buttons.size(), 0);
    axisValue_.assign(map_.axes.size(), 0);
    axisTotal_.assign(map_.axes.size(), 0);
}

// Goes through `setUp`, so held controls show a release edge this frame. Touches that already
// ended keep that phase; the others are canceled and dropped by the next `beginFrame`.
void Input::releaseAll() {
    for (auto& s : keys_)
        setUp(s);
    for (auto& s : mouse_)
        setUp(s);
    for (auto& s : pad_)
        setUp(s);
    padAxes_.fill(0);
    for (size_t i = 0; i < touchCount_; ++i)
        if (touches_[i].phase != TouchPhase::Ended) touches_[i].phase = TouchPhase::Canceled;
}

void Input::apply(const InputEvent& e) {
    // Codes outside the array become -1 and the event is ignored.
    auto index = [](uint16_t code, size_t n) { return code < n ? static_cast<int>(code) : -1; };
    switch (e.type) {
        case EventType::KeyDown:
        case EventType::KeyUp: {
            int i = index(e.code, keys_.size());
            // Key code 0 is dropped too, unlike button 0 of the mouse and pad.
            if (i <= 0) break;
            if (e.type == EventType::KeyDown)
                setDown(keys_[static_cast<size_t>(i)]);
            else
                setUp(keys_[static_cast<size_t>(i)]);
            break;
        }
        case EventType::MouseDown:
        case EventType::MouseUp: {
            int i = index(e.code, mouse_.size());
            if (i < 0) break;
            if (e.type == EventType::MouseDown)
                setDown(mouse_[static_cast<size_t>(i)]);
            else
                setUp(mouse_[static_cast<size_t>(i)]);
            mousePos_ = {e.x, e.y};
            break;
        }
        case EventType::MouseMove:
            mousePos_ = {e.x, e.y};
            // Movement adds up over the frame's events, while the position keeps the last one.
            mouseDelta_ += Vec2(e.dx, e.dy);
            break;
        case EventType::MouseWheel:
            wheel_ += e.dy;
            break;
        case EventType::PadButtonDown:
        case EventType::PadButtonUp: {
            int i = index(e.code, pad_.size());
            if (i < 0) break;
            if (e.type == EventType::PadButtonDown)
                setDown(pad_[static_cast<size_t>(i)]);
            else
                setUp(pad_[static_cast<size_t>(i)]);
            break;
        }
        case EventType::PadAxisMotion: {
            int i = index(e.code, padAxes_.size());
            // NaN would pass through the clamp, so it is rejected first. The value then holds
            // until another motion event or a release of everything.
            if (i >= 0 && std::isfinite(e.value))
                padAxes_[static_cast<size_t>(i)] = std::clamp(e.value, -1.0f, 1.0f);
            break;
        }
        case EventType::TouchDown: {
            // A finger id coming down again replaces the old record.
            Touch* t = const_cast<Touch*>(touch(e.id));
            if (!t) {
                // With all slots taken the new finger is ignored, and its later events find no
                // record.
                if (touchCount_ >= touches_.size()) break;
                t = &touches_[touchCount_++];
            }
            *t = Touch{e.id, {e.x, e.y}, {0, 0}, {e.x, e.y}, TouchPhase::Began};
            break;
        }
        case EventType::TouchMove: {
            Touch* t = const_cast<Touch*>(touch(e.id));
            if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) break;
            t->delta += Vec2(e.x, e.y) - t->position;
            t->position = {e.x, e.y};
            // A finger that lands and moves in one frame stays Began, so its start is not hidden;
            // the movement is still in `delta`.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            break;
        }
        case EventType::TouchUp:
        case EventType::TouchCancel: {
            Touch* t = const_cast<Touch*>(touch(e.id));
            if (!t) break;
            t->delta += Vec2(e.x, e.y) - t->position;
            t->position = {e.x, e.y};
            t->phase = e.type == EventType::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            break;
        }
        case EventType::Text: {
            // The event's text may fill its array with no terminator. What does not fit in this
            // frame's buffer is cut off.
            size_t n = strnlen(e.text, sizeof(e.text));
            n = std::min(n, text_.size() - textLength_);
            std::memcpy(text_.data() + textLength_, e.text, n);
            textLength_ += n;
            break;
        }
        case EventType::FocusGained:
            focused_ = true;
            break;
        case EventType::FocusLost:
            focused_ = false;
            // Releases that happen while another window has the focus may not arrive here, which
            // would leave keys stuck down.
            releaseAll();
            break;
        case EventType::Resize:
            screenW_ = static_cast<int>(e.x);
            screenH_ = static_cast<int>(e.y);
            break;
        case EventType::Quit:
            quit_ = true;
            break;
        case EventType::Count:
            break;
    }
}

// Call once per frame: it clears the per-frame state, applies the events in order, then derives
// buttons and axes from the result. A second call would wipe the edges of the first.
void Input::beginFrame(std::span<const InputEvent> events, double dt) {
    // Last frame's edges and finished touches go; held state carries over.
    for (auto& s : keys_)
        s &= 1;
    for (auto& s : mouse_)
        s &= 1;
    for (auto& s : pad_)
        s &= 1;
    // Packs the live touches to the front in place; `kept` never passes `i`, so no unread record
    // is overwritten.
    size_t kept = 0;
    for (size_t i = 0; i < touchCount_; ++i) {
        Touch t = touches_[i];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        t.phase = TouchPhase::Stationary;
        t.delta = {0, 0};
        touches_[kept++] = t;
    }
    touchCount_ = kept;
    mouseDelta_ = {0, 0};
    wheel_ = 0;
    textLength_ = 0;
    quit_ = false;

    for (const InputEvent& e : events)
        apply(e);
    updateNamed(static_cast<float>(std::max(0.0, dt)));
}

uint8_t Input::bindingState(const Binding& b) const {
    switch (b.device) {
        case Binding::Device::Key:
            return b.code < keys_.size() ? keys_[b.code] : 0;
        case Binding::Device::Mouse:
            return b.code < mouse_.size() ? mouse_[b.code] : 0;
        case Binding::Device::Pad:
            return b.code < pad_.size() ? pad_[b.code] : 0;
    }
    return 0;
}

void Input::updateNamed(float dt) {
    for (size_t i = 0; i < map_.buttons.size(); ++i) {
        // Last frame's state, read before it is overwritten below. It tells a new press from a
        // second binding joining one already held.
        const bool wasHeld = buttonState_[i] & kHeld;
        uint8_t any = 0;
        for (const Binding& b : map_.buttons[i].bindings)
            any |= bindingState(b);
        // A held button whose only key is released and pressed again within one frame stays held,
        // with neither edge. A tap from rest gives both edges.
        uint8_t s = any & kHeld;
        // Pressed: some binding went down while the button was not already held.
        if ((any & kDown) && !wasHeld) s |= kDown;
        // Released: some binding came up and none is held now.
        if ((any & kUp) && !(any & kHeld)) s |= kUp;
        buttonState_[i] = s;
    }
    for (size_t i = 0; i < map_.axes.size(); ++i) {
        const AxisDef& a = map_.axes[i];
        // Each side counts once however many of its bindings are held, and opposite sides cancel
        // to 0, which lets the axis fall back by `gravity`.
        float target = 0;
        for (const Binding& b : a.positive)
            if (bindingState(b) & kHeld) {
                target += 1;
                break;
            }
        for (const Binding& b : a.negative)
            if (bindingState(b) & kHeld) {
                target -= 1;
                break;
            }
        float& v = axisValue_[i];
        if (target != 0) {
            // Reversing restarts from 0. From 0.8 towards -1 with a step of 0.3, snapping gives
            // -0.3 and not snapping gives 0.5.
            if (a.snap && v * target < 0) v = 0;
            v = moveTowards(v, target, a.sensitivity * dt);
        } else {
            v = moveTowards(v, 0, a.gravity * dt);
        }
        // The source with the largest magnitude wins; they are not summed, and a tie keeps the
        // earlier one. `axisValue_` keeps only the ramped part, so mouse and pad input does not
        // leak into the next frame's ramp.
        float total = v;
        auto take = [&total](float x) {
            if (std::fabs(x) > std::fabs(total)) total = x;
        };
        switch (a.mouse) {
            case MouseAxis::X:
                // Not multiplied by `dt`, since the delta is already one frame's movement. The
                // result is not limited to -1..1.
                take(mouseDelta_.x * a.sensitivity);
                break;
            case MouseAxis::Y:
                take(-mouseDelta_.y * a.sensitivity);
                break;  // up is positive
            case MouseAxis::Wheel:
                take(wheel_ * a.sensitivity);
                break;
            case MouseAxis::None:
                break;
        }
        for (const PadAxisSource& p : a.pad)
            take(applyDeadZone(padAxes_[static_cast<size_t>(p.axis)] * p.scale, a.deadZone));
        axisTotal_[i] = total;
    }
}

// The first match wins, and -1 means no such button.
int Input::buttonIndex(std::string_view name) const {
    for (size_t i = 0; i < map_.buttons.size(); ++i)
        if (map_.buttons[i].name == name) return static_cast<int>(i);
    return -1;
}

int Input::axisIndex(std::string_view name) const {
    for (size_t i = 0; i < map_.axes.size(); ++i)
        if (map_.axes[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Input::button(std::string_view name) const {
    return button(buttonIndex(name));
}
bool Input::buttonDown(std::string_view name) const {
    return buttonDown(buttonIndex(name));
}
bool Input::buttonUp(std::string_view name) const {
    return buttonUp(buttonIndex(name));
}
float Input::axis(std::string_view name) const {
    return axis(axisIndex(name));
}

float Input::axis(int index) const {
    // Unknown names arrive as -1 and read as 0.
    if (index < 0 || static_cast<size_t>(index) >= axisTotal_.size()) return 0;
    return axisTotal_[static_cast<size_t>(index)];
}

// Finished touches are still found until the next `beginFrame`. That call repacks the array, so
// the pointer must not be kept across frames.
const Touch* Input::touch(int32_t id) const {
    for (size_t i = 0; i < touchCount_; ++i)
        if (touches_[i].id == id) return &touches_[i];
    return nullptr;
}

}  // namespace grit::input
