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

class GlTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        WindowOptions o;
        o.offscreen = true;
        o.width = 320;
        o.height = 240;
        std::string error;
        window_ = Window::create(o, error);
        if (!window_)
            error_ = error;
        else
            render::detectGlKind();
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
