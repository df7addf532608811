#pragma once
// A player scene drawn offscreen: the fixture `Base` (a PlayerScene) with the renderer added and
// an offscreen window of the picture's size; skipped where there is no offscreen GL.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/setup/engine_setup.h"
#include "tests/engine/render/gl_fixture.h"

namespace game::test {

template <class Base>
class PictureScene : public Base {
  protected:
    static constexpr int kWidth = 320, kHeight = 240;

    static void SetUpTestSuite() {
        std::string error;
        window_ = grit::test::offscreenWindow(kWidth, kHeight, error);
        if (!window_) error_ = error;
    }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL here: " << error_;
        Base::SetUp();
        this->render->setTargetSize(kWidth, kHeight);
        this->render->setShadowMapSize(1024);
    }
    uint32_t extraParts() const override { return grit::kRenderPart; }

    /// A camera at `from` looking at `at`, drawing over the player's own, and a sun.
    grit::render::Camera& viewFrom(grit::Vec3 from, grit::Vec3 at, float fieldOfView = 40) {
        grit::SceneObject& o = this->engine.createObject("Picture Camera");
        o.setPosition(from);
        o.lookAt(at);
        auto& c = o.addComponent<grit::render::Camera>();
        c.fieldOfView = fieldOfView;
        c.depth = 100;
        grit::SceneObject& sun = this->engine.createObject("Sun");
        sun.setRotation(grit::Quat::euler(50, -60, 0));
        sun.addComponent<grit::render::Light>();
        return c;
    }

    static inline std::unique_ptr<grit::Window> window_;
    static inline std::string error_;
};

}  // namespace game::test
