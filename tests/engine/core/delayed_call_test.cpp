/*
 * Drives the engine frame by frame to check calls that a component schedules on itself by method
 * name. The names resolve through the methods that Target reflects, and the counters in Target
 * show which calls ran. Delays follow scaled time, so each test steps a set number of frames and
 * then reads the counters.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/manual_clock.h"

using namespace grit;
using grit::test::stepFrames;

namespace {

struct Target : Component {
    int pings = 0;
    int lastArg = 0;
    int* allPings = nullptr;  // outlives the target
    void Ping() {
        ++pings;
        if (allPings) ++*allPings;
    }
    void Take(int v) { lastArg = v; }
    static void reflect(TypeBuilder<Target>& t) { t.method("Ping", &Target::Ping).method("Take", &Target::Take); }
};

struct DelayedCallTest : ::testing::Test {
    Engine engine;
    SceneObject& object = engine.createObject("o");
    Target& target = object.addComponent<Target>();
};

// A frame lasts 1/64 s, so 31 frames reach 0.484 s and the 32nd lands exactly on 0.5 s.
TEST_F(DelayedCallTest, RunsAfterScaledDelay) {
    target.callLater("Ping", 0.5);
    EXPECT_TRUE(target.isCallPending("Ping"));
    stepFrames(engine, 31);
    EXPECT_EQ(target.pings, 0);
    stepFrames(engine, 1);
    EXPECT_EQ(target.pings, 1);
    EXPECT_FALSE(target.isCallPending("Ping"));
}

TEST_F(DelayedCallTest, RepeatsAndCancelsByName) {
    target.callRepeating("Ping", 0, 0.25);
    stepFrames(engine, 64);
    EXPECT_EQ(target.pings, 5);  // at 0, .25, .5, .75 and 1.0
    target.cancelCalls("Ping");
    stepFrames(engine, 64);
    EXPECT_EQ(target.pings, 5);
}

TEST_F(DelayedCallTest, SeveralPendingWithTheSameName) {
    target.callLater("Ping", 0.1);
    target.callLater("Ping", 0.2);
    // Cancelling goes by method name, so this must leave both Ping calls pending.
    target.cancelCalls("Take");
    stepFrames(engine, 20);
    EXPECT_EQ(target.pings, 2);
}

TEST_F(DelayedCallTest, SurvivesSwitchingOffAndDiesWithTheObject) {
    // The counter lives in the test because target.pings can't be read once the object is
    // destroyed.
    int allPings = 0;
    target.allPings = &allPings;
    target.callLater("Ping", 0.1);
    object.setActive(false);
    stepFrames(engine, 10);
    EXPECT_EQ(allPings, 1) << "ran on the switched-off object";
    target.callLater("Ping", 0.1);
    target.callRepeating("Ping", 0.05, 0.05);
    engine.destroy(object);
    stepFrames(engine, 20);
    EXPECT_EQ(allPings, 1) << "no call ran after the object was destroyed";
}

TEST_F(DelayedCallTest, PausedByTimeScaleZero) {
    target.callLater("Ping", 0.1);
    engine.setTimeScale(0);
    stepFrames(engine, 100);
    EXPECT_EQ(target.pings, 0);
    engine.setTimeScale(1);
    // Six frames make 0.094 s and seven make 0.109 s, so the delay passes only in the seventh. The
    // 100 paused frames count for nothing.
    stepFrames(engine, 7);
    EXPECT_EQ(target.pings, 1);
}

TEST_F(DelayedCallTest, UnknownMethodIsALoggedErrorNotACrash) {
    LogCapture log;
    target.callLater("Nope", 0.1);
    EXPECT_FALSE(target.isCallPending("Nope"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "Nope"));
    EXPECT_FALSE(engine.types().invoke(target, "Missing"));
    // Ping takes no argument, so a call that passes one is refused.
    EXPECT_FALSE(engine.types().invoke(target, "Ping", CallArg::ofString("x")));
    EXPECT_TRUE(engine.types().invoke(target, "Take", CallArg::ofInt(7)));
    EXPECT_EQ(target.lastArg, 7);
}

}  // namespace
