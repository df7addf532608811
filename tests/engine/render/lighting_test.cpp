#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "tests/engine/render/gl_fixture.h"
#include "tests/support/manual_clock.h"

namespace grit::test {
namespace {

using namespace grit::render;

class LightingTest : public GlTest {};

int brightness(const Image& img, int x, int y) {
    const uint8_t* p = img.at(x, y);
    return int(p[0]) + p[1] + p[2];
}

TEST_F(LightingTest, TheSideFacingTheLightIsBrightAndShadowsFallAwayFromIt) {
    Engine engine;
    auto& rs = engine.addSystem(std::make_unique<RenderSystem>());
    rs.setTargetSize(160, 120);
    SceneObject& cam = engine.createObject("cam");
    cam.setPosition({0, 0, -4});
    cam.addComponent<Camera>().clearColor = Color::black();
    SceneObject& sun = engine.createObject("sun");
    sun.setRotation(Quat::euler(0, 90, 0));  // shines along +x: lights the ball's -x side
    Light& light = sun.addComponent<Light>();
    light.ambient = Color(0.1f, 0.1f, 0.1f);
    light.shadows = false;
    engine.createObject("ball").addComponent<MeshRenderer>().mesh = "sphere";
    stepFrames(engine, 1);
    Image img;
    rs.capture(img);
    // The ball spans about 28 px around the centre; x grows to the right on screen.
    EXPECT_GT(brightness(img, 72, 60), brightness(img, 88, 60) + 200);

    // Shadows: light shining along +x onto a wall at x = 2 behind a box at x = 0.
    light.shadows = true;
    light.shadowDistance = 10;
    engine.findByName("ball")->setActive(false);
    SceneObject& wall = engine.createObject("wall");
    wall.setPosition({2, 0, 0});
    wall.setLocalScale({0.1f, 6, 6});
    wall.addComponent<MeshRenderer>();
    SceneObject& box = engine.createObject("box");
    box.setLocalScale({0.5f, 0.5f, 0.5f});
    box.addComponent<MeshRenderer>();
    cam.setPosition({-1, 0, -4});
    cam.lookAt({2, 0, 0});
    sun.setRotation(Quat::euler(0, 90, 0));
    stepFrames(engine, 1);
    rs.capture(img);
    // The lit wall is bright; where the box's shadow falls (on the line from light through box) it
    // is dark.
    Mat4 vp = Mat4::perspective(60, 160.0f / 120, 0.3f, 1000) *
              Mat4::inversePose(cam.position(), cam.rotation());
    auto pixel = [&](Vec3 p) {
        Vec3 n = vp.transformPoint(p);
        return std::pair<int, int>(int((n.x * 0.5f + 0.5f) * 160), int((0.5f - n.y * 0.5f) * 120));
    };
    auto [sx, sy] = pixel({1.94f, 0, 0});
    auto [lx, ly] = pixel({1.94f, 0, 1.5f});
    EXPECT_LT(brightness(img, sx, sy) + 150, brightness(img, lx, ly));
}

}  // namespace
}  // namespace grit::test
