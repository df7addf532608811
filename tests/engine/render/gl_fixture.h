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
        o.width = 160;
        o.height = 120;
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
    static render::Image grab() {
        render::Image img;
        render::readFramebuffer(window_->width(), window_->height(), img);
        return img;
    }
    static inline std::unique_ptr<Window> window_;
    static inline std::string error_;
};

}  // namespace grit::test
