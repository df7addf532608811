// The display service: screen size and the render resolution.
#include "engine/platform/display.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/window.h"

namespace grit {

Display::Display(Window* window, int headlessWidth, int headlessHeight)
    : window_(window),
      headlessW_(std::max(1, headlessWidth)),
      headlessH_(std::max(1, headlessHeight)) {}

int Display::width() const {
    return window_ ? window_->width() : headlessW_;
}
int Display::height() const {
    return window_ ? window_->height() : headlessH_;
}

void Display::requestResolution(int w, int h) {
    // Never larger than the screen, never empty.
    reqW_ = w > 0 ? std::min(w, width()) : 0;
    reqH_ = h > 0 ? std::min(h, height()) : 0;
    applyPointerScale();
}

int Display::renderWidth() const {
    return scaled() ? reqW_ : width();
}
int Display::renderHeight() const {
    return scaled() ? reqH_ : height();
}

void Display::setCursorLocked(bool on) {
    // Logged so a run's output tells when the mouse was the player's pointer.
    if (on != cursorLocked_) log::info(on ? "Cursor captured for looking" : "Cursor free");
    cursorLocked_ = on;
    if (window_) window_->setRelativeMouse(on);
}

void Display::applyPointerScale() {
    if (!window_) return;
    window_->setPointerScale(static_cast<float>(renderWidth()) / static_cast<float>(width()),
                             static_cast<float>(renderHeight()) / static_cast<float>(height()));
}

}  // namespace grit
