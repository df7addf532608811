#pragma once
// An offscreen GL context (SDL's offscreen driver with EGL) shared by the render tests.
#include <gtest/gtest.h>

#include <array>

#include <memory>
#include <string>

#include "engine/platform/window.h"
#include "engine/render/image.h"
#include "engine/render/shader.h"

namespace grit::test {

/// An offscreen window (and current GL context) of its own size; null, with the reason in
/// `error`, where there is no offscreen GL.
inline std::unique_ptr<Window> offscreenWindow(int width, int height, std::string& error) {
    WindowOptions o;
    o.offscreen = true;
    o.width = width;
    o.height = height;
    std::unique_ptr<Window> window = Window::create(o, error);
    if (window) render::detectGlKind();
    return window;
}

class GlTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        window_ = offscreenWindow(320, 240, error);
        if (!window_) error_ = error;
    }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL here: " << error_;
    }
    /// The bottom-left `width` × `height` pixels (what a viewport of that size drew).
    static render::Image grab(int width = 160, int height = 120) {
        render::Image img;
        render::readFramebuffer(width, height, img);
        return img;
    }
    static inline std::unique_ptr<Window> window_;
    static inline std::string error_;
};

}  // namespace grit::test
