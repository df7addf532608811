// Drawn poses between fixed steps: a body moved by the fixed step is drawn moving evenly from frame
// to frame, one step behind, with what hangs below it; teleports, new objects and scene objects
// moved by frame code are drawn where they are; the simulation never sees the drawn pose.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "tests/support/manual_clock.h"

namespace grit {
namespace {

constexpr float kSpeed = 2;  // metres per second along x, turning 90 degrees a second

// Moves its object in each fixed step, and on request teleports it there.
struct Mover : Component {
    bool teleportNext = false;
    void onFixedStep() override {
        SceneObject& o = object();
        const float dt = engine().time().deltaTime;
        if (teleportNext) {
            teleportNext = false;
            o.setPosition(o.position() + Vec3{100, 0, 0});
            engine().drawnPoses().snap(o);
            return;
        }
        o.setPositionAndRotation(o.position() + Vec3{kSpeed * dt, 0, 0},
                                 o.rotation() * Quat::euler(0, 90 * dt, 0));
    }
};

// Places a new object in the fixed step, the way a shot places its projectile.
struct Spawner : Component {
    Ref<SceneObject> made;
    void onFixedStep() override {
        if (made) return;
        SceneObject& o = engine().createObject("Made");
        o.setPosition({5, 0, 5});
        made = &o;
    }
};

class DrawnPosesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.types().add<Mover>("Mover");
        engine.types().add<Spawner>("Spawner");
        body = &engine.createObject("Body");
        mover = &body->addComponent<Mover>();
        child = &engine.createObject("Child", body);
        child->setLocalPosition({0, 1, 0});
    }
    Vec3 drawn(const SceneObject& o) const { return engine.drawnPoses().pose(o).position; }

    Engine engine;
    SceneObject* body = nullptr;
    SceneObject* child = nullptr;
    Mover* mover = nullptr;
};

TEST_F(DrawnPosesTest, AStepMovedBodyIsDrawnMovingEvenlyOneStepBehind) {
    test::stepFrames(engine, 10);
    std::vector<float> drawnStep, realStep;
    Vec3 lastDrawn = drawn(*body), lastReal = body->position();
    for (int i = 0; i < 64; ++i) {
        test::stepFrames(engine, 1);
        drawnStep.push_back(drawn(*body).x - lastDrawn.x);
        realStep.push_back(body->position().x - lastReal.x);
        lastDrawn = drawn(*body);
        lastReal = body->position();
        // Never ahead of the simulation, never more than one step behind it.
        EXPECT_LE(lastDrawn.x, lastReal.x + 1e-5f);
        EXPECT_GE(lastDrawn.x, lastReal.x - kSpeed * engine.time().fixedDeltaTime - 1e-5f);
        // What hangs below is drawn with it, turned with it.
        const Pose b = engine.drawnPoses().pose(*body);
        const Pose c = engine.drawnPoses().pose(*child);
        EXPECT_LT(distance(c.position, b.position + b.rotation * Vec3{0, 1, 0}), 1e-4f);
        EXPECT_LT(angle(c.rotation, b.rotation), 0.01f);
    }
    // Frames of 1/64 s over steps of 1/50 s: the real pose stands still in some frames and
    // jumps in others; the drawn one moves the same distance every frame.
    const float perFrame = kSpeed * static_cast<float>(test::kDt);
    for (size_t i = 0; i < drawnStep.size(); ++i)
        EXPECT_NEAR(drawnStep[i], perFrame, 1e-4f) << "frame " << i;
    EXPECT_EQ(*std::min_element(realStep.begin(), realStep.end()), 0.0f);
    EXPECT_NEAR(*std::max_element(realStep.begin(), realStep.end()),
                kSpeed * engine.time().fixedDeltaTime, 1e-5f);
}

TEST_F(DrawnPosesTest, TeleportsNewObjectsAndFrameMovesAreDrawnWhereTheyAre) {
    test::stepFrames(engine, 10);
    // A teleport in the fixed step: drawn at its end at once, not slid along the way.
    mover->teleportNext = true;
    while (mover->teleportNext)
        test::stepFrames(engine, 1);
    EXPECT_LT(distance(drawn(*body), body->position()), 1e-5f);
    EXPECT_LT(distance(drawn(*child), child->position()), 1e-5f);
    test::stepFrames(engine, 3);
    EXPECT_LT(distance(drawn(*body), body->position()), kSpeed * 0.02f + 1e-5f);

    // Made and placed inside a step: drawn where it was placed, not slid from the origin.
    auto& spawner = engine.createObject("Spawner").addComponent<Spawner>();
    while (!spawner.made)
        test::stepFrames(engine, 1);
    EXPECT_EQ(drawn(*spawner.made.get()), Vec3(5, 0, 5));

    // Moved by frame code only: drawn where it is.
    SceneObject& still = engine.createObject("Still");
    test::stepFrames(engine, 2);
    still.setPosition({3, 0, 0});
    EXPECT_EQ(drawn(still), Vec3(3, 0, 0));
}

TEST_F(DrawnPosesTest, NothingMovesWhileTimeStands) {
    test::stepFrames(engine, 10);
    const Vec3 before = drawn(*body);
    engine.setTimeScale(0);
    test::stepFrames(engine, 20);
    EXPECT_EQ(drawn(*body), before);
}

}  // namespace
}  // namespace grit
