#pragma once
// The game window and its OpenGL context over SDL2. `offscreen` uses SDL's offscreen video driver
// with EGL, which gives GL without any display; headless runs create no Window at all.
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_event.h"

struct SDL_Window;

namespace grit {

struct WindowOptions {
    std::string title = "Gritline";
    /// Size in screen points; the drawable may be larger on high-DPI screens.
    int width = 1280;
    int height = 720;
    bool offscreen = false;
    bool fullscreen = false;
    bool resizable = true;
    bool vsync = true;
    /// OpenGL ES 3.0 instead of desktop GL 3.3 core (phones; tests check our shaders on it).
    bool glEs = false;
};

class Window {
  public:
    /// Opens the window and makes its GL context current. On failure returns null and sets
    /// `error` to one line naming what failed.
    static std::unique_ptr<Window> create(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Appends this frame's platform events, converted to our codes. Key repeats are dropped;
    /// touches never arrive as mouse events (SDL's synthesis is off).
    void pollEvents(std::vector<input::InputEvent>& out);
    void swap();

    /// Drawable size in pixels (what the renderer draws into).
    int width() const { return drawableW_; }
    int height() const { return drawableH_; }
    /// Drawable pixels per screen point.
    float pixelScale() const { return pixelScale_; }
    bool offscreen() const { return options_.offscreen; }
    bool glEs() const { return options_.glEs; }

    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void toggleFullscreen() { setFullscreen(!fullscreen_); }
    /// Relative mouse mode for looking around: hidden cursor, unbounded motion.
    void setRelativeMouse(bool on);
    void setVsync(bool on);
    /// Pointer (mouse and touch) positions are multiplied by these after the pixel scale: the
    /// Display sets them when frames are drawn at a smaller resolution.
    void setPointerScale(float sx, float sy) {
        pointerScaleX_ = sx;
        pointerScaleY_ = sy;
    }
    /// "OpenGL 4.5 (Core Profile) Mesa ... | llvmpipe ..."
    const std::string& glDescription() const { return glDescription_; }

  private:
    Window() = default;
    void refreshSize();
    int touchSlot(long long finger, bool allocate);

    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    int drawableW_ = 0, drawableH_ = 0;
    float pixelScale_ = 1;
    float pointerScaleX_ = 1, pointerScaleY_ = 1;
    bool fullscreen_ = false;
    std::string glDescription_;
    std::vector<long long> fingers_;  // slot index = our touch id; -1 = free
    std::vector<void*> pads_;
};

}  // namespace grit
