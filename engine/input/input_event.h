#pragma once
// The vocabulary of platform input: plain events the platform layer produces each frame, in our
// own codes. Header-only, so the window layer can fill them without linking the input module.
#include <cstdint>

namespace grit::input {

// Every key we name, as X(enumerator, "file name"). Names are what input maps and rebinding files
// use; the order is the code, so only append.
#define GRIT_INPUT_KEYS(X)                                                                         \
    X(None, "none")                                                                                \
    X(A, "a")                                                                                      \
    X(B, "b") X(C, "c") X(D, "d") X(E, "e") X(F, "f") X(G, "g") X(H, "h") X(I, "i") X(J, "j") X(   \
        K, "k") X(L, "l") X(M, "m") X(N, "n") X(O, "o") X(P, "p") X(Q, "q") X(R, "r") X(S, "s")    \
        X(T, "t") X(U, "u") X(V, "v") X(W, "w") X(X, "x") X(Y, "y") X(Z, "z") X(Num0, "0") X(      \
            Num1, "1") X(Num2, "2") X(Num3, "3") X(Num4, "4") X(Num5, "5") X(Num6, "6")            \
            X(Num7, "7") X(Num8, "8") X(Num9, "9") X(Return, "return") X(Escape, "escape") X(      \
                Backspace, "backspace") X(Tab, "tab") X(Space, "space")                            \
                X(Minus, "minus") X(Equals, "equals") X(LeftBracket, "[") X(RightBracket, "]") X(  \
                    Backslash, "\\") X(Semicolon, ";") X(Apostrophe, "'") X(Grave, "`")            \
                    X(Comma, ",") X(Period, ".") X(                                                \
                        Slash,                                                                     \
                        "/") X(CapsLock,                                                           \
                               "capslock") X(F1, "f1") X(F2, "f2") X(F3,                           \
                                                                     "f3") X(F4,                   \
                                                                             "f4") X(F5,           \
                                                                                     "f5") X(F6,   \
                                                                                             "f6") \
                        X(F7,                                                                      \
                          "f7") X(F8, "f8")                                                        \
                            X(F9,                                                                  \
                              "f9") X(F10, "f10") X(F11, "f11")                                    \
                                X(F12, "f12") X(Insert, "insert") X(Home, "home") X(               \
                                    PageUp,                                                        \
                                    "pageup") X(Delete, "delete")                                  \
                                    X(End, "end") X(PageDown, "pagedown") X(                       \
                                        Right,                                                     \
                                        "right") X(Left,                                           \
                                                   "left") X(Down,                                 \
                                                             "down") X(Up, "up")                   \
                                        X(Keypad0, "keypad 0") X(Keypad1, "keypad 1") X(           \
                                            Keypad2, "keypad 2") X(Keypad3, "keypad 3")            \
                                            X(Keypad4, "keypad 4") X(Keypad5, "keypad 5") X(       \
                                                Keypad6, "keypad 6") X(Keypad7, "keypad 7")        \
                                                X(Keypad8, "keypad 8") X(Keypad9, "keypad 9") X(   \
                                                    KeypadEnter, "keypad enter") X(KeypadPlus,     \
                                                                                   "keypad +")     \
                                                    X(KeypadMinus, "keypad -") X(                  \
                                                        KeypadMultiply,                            \
                                                        "keypad *") X(KeypadDivide, "keypad /")    \
                                                        X(KeypadPeriod,                            \
                                                          "keypad .") X(LeftCtrl, "left ctrl")     \
                                                            X(LeftShift, "left shift") X(          \
                                                                LeftAlt, "left alt")               \
                                                                X(LeftMeta, "left meta")           \
                                                                    X(RightCtrl, "right ctrl") X(  \
                                                                        RightShift, "right shift") \
                                                                        X(RightAlt, "right alt")   \
                                                                            X(RightMeta,           \
                                                                              "right meta")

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
