// The window and its GL context over SDL2, and the platform events it reads.
#include "engine/platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "engine/platform/window_keys.h"

namespace grit {

namespace {

// Opens an SDL window with a GL context and turns SDL's event queue into the engine's own input
// events. Creation goes in a fixed order: hints, subsystems, GL attributes, window, context; the
// destructor undoes it in reverse and also cleans up after a creation that stopped halfway. The
// drawable size and pixel scale cached by refreshSize feed the pointer and touch conversion in
// pollEvents. Finger slots and open controllers persist between polls, because later events refer
// back to them.
constexpr uint32_t kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS;

}  // namespace

std::unique_ptr<Window> Window::create(const WindowOptions& options, std::string& error) {
    // Touches stay touches and the mouse stays a mouse: the UI handles both itself.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // SDL reads the video driver hint while the video subsystem starts, so the hints have to come
    // before SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    // Made only once the subsystems are up, because the destructor quits them. From here on each
    // early return destroys this object, and `error` is filled first, before that cleanup can
    // change SDL's error text.
    std::unique_ptr<Window> w(new Window());
    w->options_ = options;

    // GL attributes are global to SDL and are used when the window and context are created. The
    // reset drops whatever an earlier window asked for, and all of them must be set before
    // SDL_CreateWindow.
    SDL_GL_ResetAttributes();
    if (options.glEs) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // A width or height of zero or less is raised to 1.
    w->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, options.width), std::max(1, options.height), flags);
    if (!w->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        error = std::string("cannot create an OpenGL ") + (options.glEs ? "ES 3.0" : "3.3 core") +
                " context (is a GL driver installed?): " + SDL_GetError();
        return nullptr;
    }
    using GetString = const unsigned char* (*)(unsigned);
    // The lookup needs a current context, which SDL_GL_CreateContext has just provided. If the
    // function is not found the description stays empty; if a single string is null it shows as
    // "?".
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString) {
        const unsigned char* version = getString(0x1F02);   // GL_VERSION
        const unsigned char* renderer = getString(0x1F01);  // GL_RENDERER
        w->glDescription_ = std::string("OpenGL ") +
                            (version ? reinterpret_cast<const char*>(version) : "?") + " | " +
                            (renderer ? reinterpret_cast<const char*>(renderer) : "?");
    }
    w->fullscreen_ = options.fullscreen;
    // An offscreen window has no display to wait for, so v-sync stays off there whatever the
    // options say.
    w->setVsync(options.vsync && !options.offscreen);
    w->refreshSize();
    return w;
}

// Also runs for a window that create() gave up on, hence the null checks. Controllers and the
// context go before the window, and the subsystems last, since the earlier calls still need them.
// SDL counts subsystem starts, so this releases only the one made in create().
Window::~Window() {
    for (void* pad : pads_)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(kSubsystems);
}

// Reads the size in points and in pixels and derives the scale from the widths: 1280 points over
// 2560 pixels gives 2. Sizes are kept at 1 or more so later divisions and viewports never see
// zero, and a zero window width gives scale 1.
void Window::refreshSize() {
    int w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    drawableW_ = std::max(1, pw);
    drawableH_ = std::max(1, ph);
    pixelScale_ = w > 0 ? static_cast<float>(drawableW_) / static_cast<float>(w) : 1.0f;
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

void Window::setFullscreen(bool on) {
    if (options_.offscreen || on == fullscreen_) return;
    // The flag changes only when SDL reports success, so toggleFullscreen keeps working from the
    // real state after a failed switch.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        fullscreen_ = on;
    refreshSize();
}

void Window::setRelativeMouse(bool on) {
    if (!options_.offscreen) SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE);
}

void Window::setVsync(bool on) {
    // Adaptive first, then plain v-sync; some drivers know only one.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    // Reached when v-sync is off, or when the driver refused the adaptive interval of -1.
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

// Maps SDL's finger ids to small stable touch ids. Fingers 70 and 71 get slots 0 and 1; when 70
// lifts, slot 0 becomes free and the next new finger takes it, while 71 keeps slot 1. The list
// grows only when no slot is free. Without `allocate`, an unknown finger gives -1.
int Window::touchSlot(long long finger, bool allocate) {
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == finger) return static_cast<int>(i);
    if (!allocate) return -1;
    for (size_t i = 0; i < fingers_.size(); ++i)
        if (fingers_[i] == -1) {
            fingers_[i] = finger;
            return static_cast<int>(i);
        }
    fingers_.push_back(finger);
    return static_cast<int>(fingers_.size() - 1);
}

void Window::pollEvents(std::vector<input::InputEvent>& out) {
    using input::EventType;
    using input::InputEvent;
    // Window points to drawable pixels, then to the (possibly reduced) render resolution.
    const float sx = pixelScale_ * pointerScaleX_;
    const float sy = pixelScale_ * pointerScaleY_;
    SDL_Event e;
    // Drains the whole queue and appends to `out`, which is not cleared here.
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                out.push_back(InputEvent::of(EventType::Quit));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (e.key.repeat) break;
                input::Key k = keyFromScancode(e.key.keysym.scancode);
                // Keys with no code of ours produce no event at all.
                if (k == input::Key::None) break;
                out.push_back(InputEvent::key(
                    e.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp, k));
                break;
            }
            case SDL_TEXTINPUT: {
                InputEvent t = InputEvent::of(EventType::Text);
                // Leaves one byte for the terminator; longer text is cut to fit.
                size_t n = strnlen(e.text.text, sizeof(t.text) - 1);
                std::memcpy(t.text, e.text.text, n);
                t.text[n] = '\0';
                out.push_back(t);
                break;
            }
            case SDL_MOUSEMOTION:
                // Events carrying this id were made by SDL from a touch, and the finger cases
                // already report those.
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                out.push_back(InputEvent::mouseMove(static_cast<float>(e.motion.x) * sx,
                                                    static_cast<float>(e.motion.y) * sy,
                                                    static_cast<float>(e.motion.xrel) * sx,
                                                    static_cast<float>(e.motion.yrel) * sy));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID) break;
                // Stays -1 for buttons we have no code for, which are then dropped. The numbers
                // are cast straight to input::MouseButton, so they must match its order; SDL
                // numbers middle before right, so its values can't be used directly.
                int b = -1;
                switch (e.button.button) {
                    case SDL_BUTTON_LEFT:
                        b = 0;
                        break;
                    case SDL_BUTTON_RIGHT:
                        b = 1;
                        break;
                    case SDL_BUTTON_MIDDLE:
                        b = 2;
                        break;
                    case SDL_BUTTON_X1:
                        b = 3;
                        break;
                    case SDL_BUTTON_X2:
                        b = 4;
                        break;
                    default:
                        break;
                }
                if (b < 0) break;
                out.push_back(InputEvent::mouseButton(
                    e.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp,
                    static_cast<input::MouseButton>(b), static_cast<float>(e.button.x) * sx,
                    static_cast<float>(e.button.y) * sy));
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
                // Can be fractional on smooth-scrolling devices. A flipped direction means SDL's
                // sign is reversed, so 0.5 becomes -0.5.
                float notches = e.wheel.preciseY;
                if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                out.push_back(InputEvent::wheel(notches));
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                bool down = e.type == SDL_FINGERDOWN;
                // Only a press may claim a slot; a move or lift of a finger that has none is
                // ignored.
                int slot = touchSlot(static_cast<long long>(e.tfinger.fingerId), down);
                if (slot < 0) break;
                EventType t = down                     ? EventType::TouchDown
                              : e.type == SDL_FINGERUP ? EventType::TouchUp
                                                       : EventType::TouchMove;
                // SDL gives finger positions as fractions of the window, so they are scaled by the
                // drawable size and not by the pixel scale: 0.5 across 2560 pixels with a pointer
                // scale of 0.5 gives 640.
                out.push_back(InputEvent::touch(
                    t, slot, e.tfinger.x * static_cast<float>(drawableW_) * pointerScaleX_,
                    e.tfinger.y * static_cast<float>(drawableH_) * pointerScaleY_));
                // Freed after the event is queued, so the lift still carries the finger's own
                // slot.
                if (t == EventType::TouchUp) fingers_[static_cast<size_t>(slot)] = -1;
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
                // Here `which` is a device index, while on removal it is an instance id. SDL sends
                // button and axis events only for opened controllers, and it also announces the
                // ones already plugged in at start this way.
                if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
                    pads_.push_back(pad);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (size_t i = 0; i < pads_.size(); ++i) {
                    auto* pad = static_cast<SDL_GameController*>(pads_[i]);
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) ==
                        e.cdevice.which) {
                        SDL_GameControllerClose(pad);
                        pads_.erase(pads_.begin() + static_cast<long>(i));
                        // The erase shifts the remaining entries, so the loop must stop here.
                        break;
                    }
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP: {
                input::PadButton b = padButtonFromSdl(e.cbutton.button);
                if (b == input::PadButton::Count) break;
                out.push_back(InputEvent::padButton(e.type == SDL_CONTROLLERBUTTONDOWN
                                                        ? EventType::PadButtonDown
                                                        : EventType::PadButtonUp,
                                                    b));
                break;
            }
            case SDL_CONTROLLERAXISMOTION: {
                // Axis numbers are cast unchanged, so PadAxis has to keep SDL's order; anything
                // past its end is dropped.
                if (e.caxis.axis >= static_cast<int>(input::PadAxis::Count)) break;
                // The raw range is lopsided: -32768 / 32767 falls just below -1, so the result is
                // clamped.
                float v = static_cast<float>(e.caxis.value) / 32767.0f;
                out.push_back(InputEvent::padAxis(static_cast<input::PadAxis>(e.caxis.axis),
                                                  std::clamp(v, -1.0f, 1.0f)));
                break;
            }
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    out.push_back(InputEvent::of(EventType::FocusGained));
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    out.push_back(InputEvent::of(EventType::FocusLost));
                } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    // Must come before the event is filled, because Resize carries drawable pixels
                    // and not the points in SDL's event.
                    refreshSize();
                    InputEvent r = InputEvent::of(EventType::Resize);
                    r.x = static_cast<float>(drawableW_);
                    r.y = static_cast<float>(drawableH_);
                    out.push_back(r);
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace grit
