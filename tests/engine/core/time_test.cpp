/*
 * Checks how real frame time becomes scaled time and fixed steps. Components count their callbacks
 * while the tests feed chosen frame lengths, so the expected counts follow from dividing the
 * accumulated scaled time by the fixed step length. What is left over after a frame carries into
 * the next.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "tests/support/manual_clock.h"

using namespace grit;
using grit::test::stepFrames;

namespace {

struct FixedCounter : Component {
    int steps = 0;
    void onFixedStep() override { ++steps; }
};

TEST(FrameTime, FixedStepsComeFromAccumulatedScaledTime) {
    Engine engine;
    auto& c = engine.createObject("c").addComponent<FixedCounter>();
    stepFrames(engine, 64);  // one second
    // 1 s / 0.02 s = 50. Frames of 1/64 s add up without rounding in binary, so the time below can
    // be compared with 1.0.
    EXPECT_EQ(c.steps, 50);
    EXPECT_DOUBLE_EQ(engine.time().time, 1.0);
}

TEST(FrameTime, LongFrameIsClampedBeforeItEntersTheAccumulator) {
    Engine engine;
    // A cap on steps far above what a clamped frame needs, so only the clamp can limit them.
    engine.time().maxFixedStepsPerFrame = 1000;
    auto& c = engine.createObject("c").addComponent<FixedCounter>();
    engine.step(0.001);  // starts the component
    c.steps = 0;
    // 5 s is cut to 0.25 s, which holds 12 steps of 0.02 s (0.24 s) and leaves about 0.01 s.
    engine.step(5.0);
    EXPECT_DOUBLE_EQ(engine.time().unscaledDeltaTime, 0.25);
    EXPECT_EQ(c.steps, 12) << "0.25 s of 0.02 s steps, not 5 s of them";
    engine.step(0.015);
    EXPECT_EQ(engine.time().fixedStepsThisFrame, 1) << "the 0.01 s left over plus 0.015 s";
}

struct Ticker : Component {
    int frames = 0;
    void onFrame() override { ++frames; }
};

TEST(FrameTime, TimeScaleZeroStopsFixedStepsButNotFrames) {
    Engine engine;
    auto& f = engine.createObject("f").addComponent<FixedCounter>();
    auto& t = engine.createObject("t").addComponent<Ticker>();
    // Lets both components start before their counts are taken as the baseline.
    stepFrames(engine, 2);
    int steps = f.steps, frames = t.frames;
    engine.setTimeScale(0);
    stepFrames(engine, 30);
    EXPECT_EQ(f.steps, steps);
    EXPECT_EQ(t.frames, frames + 30);
    EXPECT_EQ(engine.time().deltaTime, 0.0f);
    EXPECT_GT(engine.time().unscaledDeltaTime, 0.0);
}

TEST(FrameTime, SlowMotionScalesFixedStepLength) {
    Engine engine;
    auto& f = engine.createObject("f").addComponent<FixedCounter>();
    engine.step(0.001);
    f.steps = 0;
    engine.setTimeScale(0.5f);
    engine.time().fixedDeltaTime = 0.01f;
    stepFrames(engine, 64);
    // 64 frames are 1 s of real time and 0.5 s of scaled time, which at 0.01 s a step gives 50.
    EXPECT_EQ(f.steps, 50);
}

}  // namespace
