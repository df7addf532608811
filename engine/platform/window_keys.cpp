// Mapping SDL scancodes and controller buttons to our key codes.
#include "engine/platform/window_keys.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>

namespace grit {

// Translates SDL's key and controller button numbers into the engine's own codes, for the window's
// event loop. Both functions are stateless and answer unknown input with a marker value, Key::None
// or PadButton::Count, which the event loop takes as a sign to drop the event. Runs that are
// consecutive in SDL are converted by offset, and the remaining keys one by one in a switch.
// Scancodes name physical key positions, so the result does not change with the user's keyboard
// layout.
input::Key keyFromScancode(int sc) {
    using input::Key;
    // Works by distance from the start of the run: C is 2 past A, so it gives Key::A + 2. This and
    // the three ranges below hold only while the matching Key values stay consecutive and in the
    // same order.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Key>(static_cast<int>(Key::A) + (sc - SDL_SCANCODE_A));
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Key>(static_cast<int>(Key::Num1) + (sc - SDL_SCANCODE_1));
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
        return static_cast<Key>(static_cast<int>(Key::F1) + (sc - SDL_SCANCODE_F1));
    // Keypad 0 is not in this run, because SDL numbers it after keypad 9; the switch handles it.
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
        return static_cast<Key>(static_cast<int>(Key::Keypad1) + (sc - SDL_SCANCODE_KP_1));
    switch (sc) {
        // SDL places 0 after 9 in the digit row, so it can't join the offset from 1 above.
        case SDL_SCANCODE_0:
            return Key::Num0;
        case SDL_SCANCODE_RETURN:
            return Key::Return;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_BACKSPACE:
            return Key::Backspace;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_MINUS:
            return Key::Minus;
        case SDL_SCANCODE_EQUALS:
            return Key::Equals;
        case SDL_SCANCODE_LEFTBRACKET:
            return Key::LeftBracket;
        case SDL_SCANCODE_RIGHTBRACKET:
            return Key::RightBracket;
        case SDL_SCANCODE_BACKSLASH:
            return Key::Backslash;
        case SDL_SCANCODE_SEMICOLON:
            return Key::Semicolon;
        case SDL_SCANCODE_APOSTROPHE:
            return Key::Apostrophe;
        case SDL_SCANCODE_GRAVE:
            return Key::Grave;
        case SDL_SCANCODE_COMMA:
            return Key::Comma;
        case SDL_SCANCODE_PERIOD:
            return Key::Period;
        case SDL_SCANCODE_SLASH:
            return Key::Slash;
        case SDL_SCANCODE_CAPSLOCK:
            return Key::CapsLock;
        case SDL_SCANCODE_INSERT:
            return Key::Insert;
        case SDL_SCANCODE_HOME:
            return Key::Home;
        case SDL_SCANCODE_PAGEUP:
            return Key::PageUp;
        case SDL_SCANCODE_DELETE:
            return Key::Delete;
        case SDL_SCANCODE_END:
            return Key::End;
        case SDL_SCANCODE_PAGEDOWN:
            return Key::PageDown;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_KP_0:
            return Key::Keypad0;
        case SDL_SCANCODE_KP_ENTER:
            return Key::KeypadEnter;
        case SDL_SCANCODE_KP_PLUS:
            return Key::KeypadPlus;
        case SDL_SCANCODE_KP_MINUS:
            return Key::KeypadMinus;
        case SDL_SCANCODE_KP_MULTIPLY:
            return Key::KeypadMultiply;
        case SDL_SCANCODE_KP_DIVIDE:
            return Key::KeypadDivide;
        case SDL_SCANCODE_KP_PERIOD:
            return Key::KeypadPeriod;
        case SDL_SCANCODE_LCTRL:
            return Key::LeftCtrl;
        case SDL_SCANCODE_LSHIFT:
            return Key::LeftShift;
        case SDL_SCANCODE_LALT:
            return Key::LeftAlt;
        // GUI is SDL's name for the Windows or Command key.
        case SDL_SCANCODE_LGUI:
            return Key::LeftMeta;
        case SDL_SCANCODE_RCTRL:
            return Key::RightCtrl;
        case SDL_SCANCODE_RSHIFT:
            return Key::RightShift;
        case SDL_SCANCODE_RALT:
            return Key::RightAlt;
        case SDL_SCANCODE_RGUI:
            return Key::RightMeta;
        // Covers keys without a code here, such as F13 and above.
        default:
            return Key::None;
    }
}

// The number is cast unchanged, so the PadButton values up to the right d-pad button must stay
// equal to SDL's. Reordering them would silently swap buttons.
input::PadButton padButtonFromSdl(int b) {
    // Our PadButton order follows SDL's up to the d-pad.
    if (b >= SDL_CONTROLLER_BUTTON_A && b <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
        return static_cast<input::PadButton>(b);
    // Reached for SDL's invalid button, -1, and for those numbered after the d-pad, such as
    // paddles.
    return input::PadButton::Count;
}

}  // namespace grit
