#pragma once
// Scene tests drawn offscreen at a fixed size: one offscreen window per suite (skipped where the
// machine has no GL), a renderer targeting kWidth x kHeight, and the picture of the last frame.
#include <memory>
#include <string>

#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "engine/setup/engine_setup.h"
#include "tests/engine/render/gl_fixture.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {

template <int kWidth, int kHeight>
class ScreenshotTest : public SceneTest {
  protected:
    static void SetUpTestSuite() { window_ = grit::test::offscreenWindow(kWidth, kHeight, error_); }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL here: " << error_;
        SceneTest::SetUp();
        renderer = grit::setUpEngine(engine, {.parts = grit::kRenderPart}).render;
        ASSERT_TRUE(renderer->ok());
        renderer->setTargetSize(kWidth, kHeight);
        renderer->setShadowMapSize(1024);
    }

    grit::render::Image shot() {
        grit::render::Image img;
        renderer->capture(img);
        return img;
    }

    grit::render::RenderSystem* renderer = nullptr;
    static inline std::unique_ptr<grit::Window> window_;
    static inline std::string error_;
};

}  // namespace game::test
