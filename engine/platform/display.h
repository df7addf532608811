#pragma once
// The screen as the game sees it: its size, and the resolution the game asks to draw at (an
// internal render scale on desktops: the frame is drawn smaller and stretched to the window).
// Provided in every run, headless too, so game logic reads the same values either way.
namespace grit {

class Window;

class Display {
  public:
    /// Over a window (its drawable size), or without one at a fixed size (headless).
    explicit Display(Window* window, int headlessWidth = 1280, int headlessHeight = 720);

    /// The screen's size in pixels.
    int width() const;
    int height() const;
    /// Draw at w × h and stretch to the screen; 0 (or the screen size) draws at full size.
    /// Pointer positions are then reported in that smaller pixel space.
    void requestResolution(int w, int h);
    /// The size frames are drawn at.
    int renderWidth() const;
    int renderHeight() const;
    bool scaled() const {
        return reqW_ > 0 && reqH_ > 0 && (reqW_ != width() || reqH_ != height());
    }
    Window* window() const { return window_; }

    /// Frames per second the loop aims at (on top of v-sync and --fps); 0 or less: no limit.
    void setTargetFrameRate(int fps) { targetFps_ = fps; }
    int targetFrameRate() const { return targetFps_; }
    /// Locks and hides the mouse cursor for mouse look (nothing without a window).
    void setCursorLocked(bool on);
    bool cursorLocked() const { return cursorLocked_; }

  private:
    void applyPointerScale();
    Window* window_;
    int headlessW_, headlessH_;
    int reqW_ = 0, reqH_ = 0;
    int targetFps_ = 0;
    bool cursorLocked_ = false;
};

}  // namespace grit
