#pragma once
// The vocabulary of platform input: plain events the platform layer produces each frame, in our
// own codes. Header-only, so the window layer can fill them without linking the input module.
#include <cstdint>

namespace grit::input {

// clang-format off
// Every key we name, as KEY(enumerator, "file name"). Names are what input maps and rebinding
// files use; the order is the code, so only append.
#define GRIT_INPUT_KEYS(KEY) \
    KEY(None, "none") \
    KEY(A, "a") KEY(B, "b") KEY(C, "c") KEY(D, "d") KEY(E, "e") KEY(F, "f") KEY(G, "g") \
    KEY(H, "h") KEY(I, "i") KEY(J, "j") KEY(K, "k") KEY(L, "l") KEY(M, "m") KEY(N, "n") \
    KEY(O, "o") KEY(P, "p") KEY(Q, "q") KEY(R, "r") KEY(S, "s") KEY(T, "t") KEY(U, "u") \
    KEY(V, "v") KEY(W, "w") KEY(X, "x") KEY(Y, "y") KEY(Z, "z") \
    KEY(Num0, "0") KEY(Num1, "1") KEY(Num2, "2") KEY(Num3, "3") KEY(Num4, "4") \
    KEY(Num5, "5") KEY(Num6, "6") KEY(Num7, "7") KEY(Num8, "8") KEY(Num9, "9") \
    KEY(Return, "return") KEY(Escape, "escape") KEY(Backspace, "backspace") KEY(Tab, "tab") \
    KEY(Space, "space") KEY(Minus, "minus") KEY(Equals, "equals") KEY(LeftBracket, "[") \
    KEY(RightBracket, "]") KEY(Backslash, "backslash") KEY(Semicolon, ";") \
    KEY(Apostrophe, "'") KEY(Grave, "`") KEY(Comma, ",") KEY(Period, ".") KEY(Slash, "/") \
    KEY(CapsLock, "capslock") \
    KEY(F1, "f1") KEY(F2, "f2") KEY(F3, "f3") KEY(F4, "f4") KEY(F5, "f5") KEY(F6, "f6") \
    KEY(F7, "f7") KEY(F8, "f8") KEY(F9, "f9") KEY(F10, "f10") KEY(F11, "f11") KEY(F12, "f12") \
    KEY(Insert, "insert") KEY(Home, "home") KEY(PageUp, "pageup") KEY(Delete, "delete") \
    KEY(End, "end") KEY(PageDown, "pagedown") \
    KEY(Right, "right") KEY(Left, "left") KEY(Down, "down") KEY(Up, "up") \
    KEY(Keypad0, "keypad 0") KEY(Keypad1, "keypad 1") KEY(Keypad2, "keypad 2") \
    KEY(Keypad3, "keypad 3") KEY(Keypad4, "keypad 4") KEY(Keypad5, "keypad 5") \
    KEY(Keypad6, "keypad 6") KEY(Keypad7, "keypad 7") KEY(Keypad8, "keypad 8") \
    KEY(Keypad9, "keypad 9") KEY(KeypadEnter, "keypad enter") KEY(KeypadPlus, "keypad +") \
    KEY(KeypadMinus, "keypad -") KEY(KeypadMultiply, "keypad *") \
    KEY(KeypadDivide, "keypad /") KEY(KeypadPeriod, "keypad .") \
    KEY(LeftCtrl, "left ctrl") KEY(LeftShift, "left shift") KEY(LeftAlt, "left alt") \
    KEY(LeftMeta, "left meta") KEY(RightCtrl, "right ctrl") KEY(RightShift, "right shift") \
    KEY(RightAlt, "right alt") KEY(RightMeta, "right meta")
// clang-format on

enum class Key : uint16_t {
#define GRIT_KEY_ENUM(e, n) e,
    GRIT_INPUT_KEYS(GRIT_KEY_ENUM)
#undef GRIT_KEY_ENUM
        Count
};
constexpr int kKeyCount = static_cast<int>(Key::Count);

enum class MouseButton : uint8_t { Left, Right, Middle, X1, X2, Count };
constexpr int kMouseButtonCount = static_cast<int>(MouseButton::Count);

enum class PadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);

/// Sticks in [-1, 1] (y positive down, as pads report it), triggers in [0, 1].
enum class PadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

enum class EventType : uint8_t {
    KeyDown,
    KeyUp,
    MouseMove,  ///< x, y: position in pixels; dx, dy: motion since the last event
    MouseDown,
    MouseUp,
    MouseWheel,  ///< dy: notches, positive away from the user
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,  ///< id, x, y in pixels
    PadButtonDown,
    PadButtonUp,
    PadAxisMotion,  ///< code: PadAxis, value
    Text,           ///< text: UTF-8, up to 15 bytes
    FocusGained,
    FocusLost,
    Resize,  ///< x, y: new drawable size in pixels
    Quit,
    Count
};

/// One platform event. Plain data (no heap) so a frame's list can be recorded and replayed.
struct InputEvent {
    EventType type = EventType::KeyDown;
    uint16_t code = 0;  ///< Key, MouseButton, PadButton or PadAxis, by type
    int32_t id = 0;     ///< touch (finger) id
    float x = 0, y = 0;
    float dx = 0, dy = 0;
    float value = 0;
    char text[16] = {};

    static InputEvent key(EventType t, Key k) {
        InputEvent e;
        e.type = t;
        e.code = static_cast<uint16_t>(k);
        return e;
    }
    static InputEvent mouseButton(EventType t, MouseButton b, float x, float y) {
        InputEvent e;
        e.type = t;
        e.code = static_cast<uint16_t>(b);
        e.x = x;
        e.y = y;
        return e;
    }
    static InputEvent mouseMove(float x, float y, float dx, float dy) {
        InputEvent e;
        e.type = EventType::MouseMove;
        e.x = x;
        e.y = y;
        e.dx = dx;
        e.dy = dy;
        return e;
    }
    static InputEvent wheel(float notches) {
        InputEvent e;
        e.type = EventType::MouseWheel;
        e.dy = notches;
        return e;
    }
    static InputEvent touch(EventType t, int32_t id, float x, float y) {
        InputEvent e;
        e.type = t;
        e.id = id;
        e.x = x;
        e.y = y;
        return e;
    }
    static InputEvent padButton(EventType t, PadButton b) {
        InputEvent e;
        e.type = t;
        e.code = static_cast<uint16_t>(b);
        return e;
    }
    static InputEvent padAxis(PadAxis a, float v) {
        InputEvent e;
        e.type = EventType::PadAxisMotion;
        e.code = static_cast<uint16_t>(a);
        e.value = v;
        return e;
    }
    static InputEvent of(EventType t) {
        InputEvent e;
        e.type = t;
        return e;
    }
};

}  // namespace grit::input
