#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/components.h"
#include "tests/support/manual_clock.h"

namespace grit::render {
namespace {

// Particles simulate without a renderer too (the RenderSystem only calls simulate each frame).
class ParticlesTest : public ::testing::Test {
  protected:
    ParticleSystem& make() {
        auto& p = engine.createObject("fx").addComponent<ParticleSystem>();
        return p;
    }
    Engine engine;
};

TEST_F(ParticlesTest, BurstRateLifetimeAndGravity) {
    ParticleSystem& p = make();
    p.burst = 10;
    p.rate = 64;  // one per 1/64 s step
    p.lifetime = 0.5f;
    p.gravity = 1;
    p.speed = 0;
    p.duration = 10;
    p.simulate(1.0f / 64);
    EXPECT_EQ(p.aliveCount(), 11);
    for (int i = 0; i < 31; ++i)
        p.simulate(1.0f / 64);
    EXPECT_EQ(p.aliveCount(), 42);  // the oldest are 31/64 s old
    p.simulate(1.0f / 64);
    // Half a second old: the burst and the first rate particle die, one more is born.
    EXPECT_EQ(p.aliveCount(), 32);
    float lowest = 0;
    for (int i = 0; i < p.aliveCount(); ++i)
        lowest = std::min(lowest, p.particles()[i].position.y);
    EXPECT_LT(lowest, -0.5f);  // fell under gravity
}

TEST_F(ParticlesTest, OneShotStopsAfterItsDurationAndRespectsTheCap) {
    ParticleSystem& p = make();
    p.loop = false;
    p.duration = 0.25f;
    p.burst = 500;
    p.maxParticles = 50;
    p.rate = 0;
    p.lifetime = 5;
    p.setEnabled(false);
    p.setEnabled(true);  // re-sizes the pool to the new cap
    p.simulate(0.1f);
    EXPECT_EQ(p.aliveCount(), 50);
    p.simulate(0.2f);
    EXPECT_FALSE(p.isPlaying());
    p.Clear();
    p.simulate(0.1f);
    EXPECT_EQ(p.aliveCount(), 0);
    // Play and Stop are callable by name from scene content.
    EXPECT_TRUE(engine.types().invoke(p, "Play"));
    EXPECT_TRUE(p.isPlaying());
}

TEST_F(ParticlesTest, RenderTypesRegisterWithTheirFields) {
    registerRenderTypes(engine.types());
    for (const char* name :
         {"Camera", "Light", "MeshRenderer", "ParticleSystem", "LineRenderer", "Billboard"})
        EXPECT_NE(engine.types().find(name), nullptr) << name;
    const TypeInfo* mr = engine.types().find("MeshRenderer");
    for (const char* f : {"mesh", "color", "texture", "bone", "offsetPosition", "castShadows"})
        EXPECT_NE(mr->field(f), nullptr) << f;
    EXPECT_EQ(engine.types().find("Camera")->field("fieldOfView")->defaultValue, 60.0);
}

TEST_F(ParticlesTest, CameraMapsWorldPointsToPixelsAndPixelsBackToRays) {
    SceneObject& o = engine.createObject("cam");
    o.setPosition({1, 2, -10});
    o.setRotation(Quat::euler(10, 20, 0));
    Camera& cam = o.addComponent<Camera>();
    const Vec3 target(3, 1, 5);
    const Vec3 px = cam.worldToScreen(target, 640, 360);
    EXPECT_GT(px.z, 0);
    Vec3 origin, dir;
    cam.screenRay({px.x, px.y}, 640, 360, origin, dir);
    // The ray through that pixel passes through the point.
    const Vec3 toTarget = target - origin;
    EXPECT_LT((toTarget - dir * dot(toTarget, dir)).length(), 1e-3f);
    // The centre pixel looks straight ahead; a point behind has negative depth.
    cam.screenRay({320, 180}, 640, 360, origin, dir);
    EXPECT_LT((dir - o.forward()).length(), 1e-5f);
    EXPECT_LT(cam.worldToScreen(o.position() - o.forward(), 640, 360).z, 0);
    // Right of the camera is right on screen, above is up (smaller y).
    EXPECT_GT(cam.worldToScreen(o.position() + o.forward() * 5 + o.right(), 640, 360).x, 320);
    EXPECT_LT(cam.worldToScreen(o.position() + o.forward() * 5 + o.up(), 640, 360).y, 180);
}

TEST_F(ParticlesTest, AScaledEmitterEmitsSmallerSlowerParticles) {
    for (const float scale : {1.0f, 0.25f}) {
        ParticleSystem& p = make();
        p.object().setLocalScale({scale, scale, scale});
        p.burst = 1;
        p.rate = 0;
        p.spread = 0;
        p.speed = 4;
        p.lifetime = 5;
        p.simulate(0.01f);  // emitted
        p.simulate(0.25f);  // and moved
        ASSERT_EQ(p.aliveCount(), 1);
        EXPECT_FLOAT_EQ(p.particles()[0].scale, scale);
        EXPECT_NEAR(p.particles()[0].position.y, 4 * scale * 0.25f, 1e-5f);
    }
}

}  // namespace
}  // namespace grit::render
