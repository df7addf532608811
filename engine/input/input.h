#pragma once
// The input state of one frame, built from that frame's platform events. Nothing here knows SDL:
// the same events recorded to a file rebuild the same state on replay.
//
// Edges: a press and a release inside one frame give both the pressed and the released flag for
// that frame (held is then false). Losing window focus releases everything held.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/input/input_event.h"
#include "engine/input/input_map.h"
#include "engine/math/vec.h"

namespace grit::input {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int32_t id = 0;
    Vec2 position;
    /// Motion this frame, pixels.
    Vec2 delta;
    Vec2 startPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    static constexpr int kMaxTouches = 10;
    static constexpr int kMaxText = 64;

    explicit Input(InputMap map = {});
    void setMap(InputMap map);
    const InputMap& map() const { return map_; }

    /// Builds this frame's state from its events; `dt` (real seconds) moves the smoothed axes.
    void beginFrame(std::span<const InputEvent> events, double dt);

    // Raw devices.
    bool key(Key k) const { return held(keys_, static_cast<int>(k)); }
    bool keyDown(Key k) const { return down(keys_, static_cast<int>(k)); }
    bool keyUp(Key k) const { return up(keys_, static_cast<int>(k)); }
    bool mouseButton(MouseButton b) const { return held(mouse_, static_cast<int>(b)); }
    bool mouseButtonDown(MouseButton b) const { return down(mouse_, static_cast<int>(b)); }
    bool mouseButtonUp(MouseButton b) const { return up(mouse_, static_cast<int>(b)); }
    bool padButton(PadButton b) const { return held(pad_, static_cast<int>(b)); }
    bool padButtonDown(PadButton b) const { return down(pad_, static_cast<int>(b)); }
    float padAxis(PadAxis a) const { return padAxes_[static_cast<size_t>(a)]; }

    /// Pixels from the top-left of the window.
    Vec2 mousePosition() const { return mousePos_; }
    /// Pixels moved this frame (y down).
    Vec2 mouseDelta() const { return mouseDelta_; }
    /// Wheel notches this frame, positive away from the user.
    float wheel() const { return wheel_; }

    // Named buttons and axes of the map. Unknown names read false / 0.
    bool button(std::string_view name) const;
    bool buttonDown(std::string_view name) const;
    bool buttonUp(std::string_view name) const;
    float axis(std::string_view name) const;
    /// Index for the fast queries below; -1 when unknown.
    int buttonIndex(std::string_view name) const;
    int axisIndex(std::string_view name) const;
    bool button(int index) const { return flag(index, kHeld); }
    bool buttonDown(int index) const { return flag(index, kDown); }
    bool buttonUp(int index) const { return flag(index, kUp); }
    float axis(int index) const;

    // Touches: those down this frame, plus those that ended or were cancelled in it.
    std::span<const Touch> touches() const { return {touches_.data(), touchCount_}; }
    const Touch* touch(int32_t id) const;

    /// UTF-8 text typed this frame.
    std::string_view text() const { return {text_.data(), textLength_}; }
    bool focused() const { return focused_; }
    bool quitRequested() const { return quit_; }
    /// Last drawable size reported by a resize event (0 until one arrives).
    int screenWidth() const { return screenW_; }
    int screenHeight() const { return screenH_; }

  private:
    enum : uint8_t { kHeld = 1, kDown = 2, kUp = 4 };
    template <size_t N>
    static bool held(const std::array<uint8_t, N>& a, int i) {
        return i >= 0 && static_cast<size_t>(i) < N && (a[static_cast<size_t>(i)] & kHeld);
    }
    template <size_t N>
    static bool down(const std::array<uint8_t, N>& a, int i) {
        return i >= 0 && static_cast<size_t>(i) < N && (a[static_cast<size_t>(i)] & kDown);
    }
    template <size_t N>
    static bool up(const std::array<uint8_t, N>& a, int i) {
        return i >= 0 && static_cast<size_t>(i) < N && (a[static_cast<size_t>(i)] & kUp);
    }
    bool flag(int index, uint8_t bit) const {
        return index >= 0 && static_cast<size_t>(index) < buttonState_.size() &&
               (buttonState_[static_cast<size_t>(index)] & bit);
    }
    uint8_t bindingState(const Binding& b) const;
    void releaseAll();
    void apply(const InputEvent& e);
    void updateNamed(float dt);

    InputMap map_;
    std::array<uint8_t, kKeyCount> keys_{};
    std::array<uint8_t, kMouseButtonCount> mouse_{};
    std::array<uint8_t, kPadButtonCount> pad_{};
    std::array<float, kPadAxisCount> padAxes_{};
    Vec2 mousePos_, mouseDelta_;
    float wheel_ = 0;
    std::array<Touch, kMaxTouches> touches_{};
    size_t touchCount_ = 0;
    std::array<char, kMaxText> text_{};
    size_t textLength_ = 0;
    bool focused_ = true;
    bool quit_ = false;
    int screenW_ = 0, screenH_ = 0;
    std::vector<uint8_t> buttonState_;  // per map button
    std::vector<float> axisValue_;      // per map axis (the keyboard part, smoothed)
    std::vector<float> axisTotal_;      // per map axis, this frame's value
};

}  // namespace grit::input
