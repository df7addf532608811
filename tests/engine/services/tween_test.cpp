// The tween stand-in: a float property moves linearly over scaled time, a new tween on the same
// component and property replaces the running one (others run on), a pause holds it, and a
// target that goes away ends it quietly.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/services/tween.h"
#include "tests/support/manual_clock.h"

namespace grit {
namespace {

struct Fader : Component {
    float alpha = 0;
    float width = 0;
};

// The cast is unchecked, so this setter may only be handed to a tween whose target is a Fader.
void setAlpha(Component& c, float v) {
    static_cast<Fader&>(c).alpha = v;
}
void setWidth(Component& c, float v) {
    static_cast<Fader&>(c).width = v;
}

class TweenTest : public ::testing::Test {
  protected:
    Engine engine;
    // Built from engine by its initialiser, so engine has to stay declared above it.
    Fader& fader = engine.createObject("Overlay").addComponent<Fader>();
    void run(double seconds) { test::stepSeconds(engine, seconds); }
};

TEST_F(TweenTest, MovesLinearlyOverScaledTimeAndEndsOnTheValue) {
    Tween::start(fader, "alpha", 0, 1, 2, setAlpha);
    EXPECT_EQ(fader.alpha, 0) << "first written in the next frame";
    run(0.5);
    EXPECT_NEAR(fader.alpha, 0.25f, 0.01f);
    engine.setTimeScale(0);
    run(5);
    EXPECT_NEAR(fader.alpha, 0.25f, 0.01f) << "a pause holds it";
    engine.setTimeScale(1);
    // The pause added nothing: 0.5 s before it and 1.5 s now make up the 2 s duration, and the end
    // value must be exact.
    run(1.5);
    EXPECT_EQ(fader.alpha, 1);
    EXPECT_EQ(Tween::running(fader, "alpha"), nullptr);
    run(0.5);
    EXPECT_EQ(fader.object().getComponent<Tween>(), nullptr) << "a finished tween goes away";
}

TEST_F(TweenTest, ANewTweenOnTheSamePropertyReplacesTheRunningOne) {
    Tween::start(fader, "alpha", 0, 1, 3, setAlpha);
    Tween::start(fader, "width", 0, 100, 2, setWidth);
    run(1);
    const float reached = fader.alpha;
    EXPECT_NEAR(reached, 1.0f / 3, 0.02f);
    Tween& back = Tween::start(fader, "alpha", reached, 0, 2, setAlpha);
    EXPECT_EQ(Tween::running(fader, "alpha"), &back);
    // Four seconds have now run since the first start. The replaced tween would have reached 1 at
    // 3 s, the same moment the new one reaches 0, and width was done at 2 s.
    run(3);
    EXPECT_EQ(fader.alpha, 0) << "the first tween does not come back to finish at 1";
    EXPECT_EQ(fader.width, 100) << "another property ran on";
}

TEST_F(TweenTest, NoDurationSetsAtOnceAndAGoneTargetEndsIt) {
    Tween::start(fader, "alpha", 0, 0.6f, 0, setAlpha);
    // Checked with no frame in between, so start itself must have written the value.
    EXPECT_FLOAT_EQ(fader.alpha, 0.6f);
    SceneObject& other = engine.createObject("Other");
    Fader& gone = other.addComponent<Fader>();
    Tween::start(gone, "alpha", 0, 1, 1, setAlpha);
    // Only the component is destroyed. Its object stays, so it can still be asked below whether a
    // Tween is left on it.
    engine.destroy(gone);
    run(2);
    EXPECT_EQ(other.getComponent<Tween>(), nullptr) << "its tween ended without writing";
}

}  // namespace
}  // namespace grit
