// The time-scale arbiter: slow motion and holds multiply, and neither undoes the other.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "game/common/time_scale.h"

namespace game::test {
namespace {

// Checks that one engine's time scale comes from a slow-motion factor and a set of holds kept
// apart. While a hold is set the engine scale is 0, whatever the factor; with none left the factor
// applies again.
TEST(TimeScaleArbiter, HoldsAndSlowMotionCombineWithoutUndoingEachOther) {
    grit::Engine engine;
    TimeScale& ts = TimeScale::of(engine);
    EXPECT_EQ(&TimeScale::of(engine), &ts) << "one per engine";
    ts.setSlowMotion(0.25f);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.25f);
    ts.setHold(TimeHold::Pause, true);
    ts.setHold(TimeHold::Ad, true);
    // Recovery runs under the holds: the factor climbs from 0.25 to its cap of 1 while the engine
    // stays at 0, so releasing both gives 1, not 0.25.
    ts.recover(10);
    EXPECT_EQ(engine.time().timeScale, 0);
    EXPECT_FLOAT_EQ(ts.slowMotion(), 1) << "recovery stops at normal speed";
    ts.setHold(TimeHold::Pause, false);
    EXPECT_EQ(engine.time().timeScale, 0) << "the ad still holds";
    ts.setHold(TimeHold::Ad, false);
    EXPECT_EQ(engine.time().timeScale, 1);

    // The factor is kept within 0 to 1.
    ts.setSlowMotion(-3);
    EXPECT_EQ(ts.slowMotion(), 0);
    ts.setSlowMotion(7);
    EXPECT_EQ(ts.slowMotion(), 1);
    ts.setSlowMotion(std::nanf(""));
    EXPECT_EQ(ts.slowMotion(), 1) << "a non-finite factor is normal speed";
    ts.setSlowMotion(0.5f);
    ts.recover(-1);
    EXPECT_FLOAT_EQ(ts.slowMotion(), 0.5f) << "recovery never lowers";
    ts.setHold(TimeHold::Pause, true);
    ts.reset();
    EXPECT_EQ(engine.time().timeScale, 1);
    EXPECT_FALSE(ts.anyHold());
}

}  // namespace
}  // namespace game::test
