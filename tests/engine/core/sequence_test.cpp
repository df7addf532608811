/*
 * Runs coroutine sequences on a component and checks when they start, resume and end. Runner's
 * sequences write labels, some with frame numbers, into a trace, while a Cleanup guard in a
 * sequence counts how often its locals are destroyed. The tests step the engine by hand in frames
 * of 1/64 s and compare the trace and the count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "tests/support/manual_clock.h"

using namespace grit;
using grit::test::stepFrames;

namespace {

// Counts from its destructor, so a coroutine that runs to its end and one that is destroyed while
// suspended both add one. The counter must outlive the sequence.
struct Cleanup {
    int* counter;
    ~Cleanup() { ++*counter; }
};

struct Runner : Component {
    std::vector<std::string> trace;
    int cleanups = 0;
    Operation op;

    Sequence waitSeconds(double s) {
        Cleanup guard{&cleanups};
        trace.push_back("start@" + std::to_string(engine().frame()));
        co_await wait::seconds(s);
        trace.push_back("resumed@" + std::to_string(engine().frame()));
    }
    Sequence frames() {
        trace.push_back("f0");
        co_await wait::nextFrame();
        trace.push_back("f1@" + std::to_string(engine().frame()));
        co_await wait::endOfFrame();
        trace.push_back("eof@" + std::to_string(engine().frame()));
    }
    Sequence waitOp() {
        co_await wait::until(op);
        trace.push_back("op done");
    }
    Sequence stopsItself() {
        Cleanup guard{&cleanups};
        // Called while this very body is running; the trace line after the next wait would show
        // that the stop had no effect.
        stopSequences();
        co_await wait::nextFrame();
        trace.push_back("should not run");
    }
};

// Members are built in this order, which the references rely on: the object comes from the engine
// and the runner from the object.
struct SequenceTest : ::testing::Test {
    Engine engine;
    SceneObject& object = engine.createObject("o");
    Runner& runner = object.addComponent<Runner>();
};

TEST_F(SequenceTest, RunsAtOnceThenWaitsScaledSeconds) {
    engine.step(test::kDt);  // frame 1
    runner.startSequence(runner.waitSeconds(0.5));
    EXPECT_EQ(runner.trace, (std::vector<std::string>{"start@1"}));
    // The wait starts at 1/64 s and lasts 0.5 s, or 32 frames, so 31 more steps end one frame
    // short of it.
    stepFrames(engine, 31);
    EXPECT_EQ(runner.trace.size(), 1u);
    stepFrames(engine, 1);  // time reaches 1/64 + 0.5
    EXPECT_EQ(runner.trace.back(), "resumed@33");
    EXPECT_EQ(runner.cleanups, 1);
}

TEST_F(SequenceTest, ZeroWaitStillLastsOneFrame) {
    engine.step(test::kDt);
    runner.startSequence(runner.waitSeconds(0));
    EXPECT_EQ(runner.trace.size(), 1u);
    // A wait of 0 s is due at once, yet it resumes in the next step and not inside startSequence.
    engine.step(test::kDt);
    EXPECT_EQ(runner.trace.back(), "resumed@2");
}

TEST_F(SequenceTest, NextFrameAndEndOfFrame) {
    engine.step(test::kDt);
    runner.startSequence(runner.frames());
    engine.step(test::kDt);
    // Both resumptions carry frame 2: an end-of-frame wait begun during a step ends in that same
    // step.
    EXPECT_EQ(runner.trace, (std::vector<std::string>{"f0", "f1@2", "eof@2"}));
}

TEST_F(SequenceTest, TimeScaleZeroHoldsTimeWaits) {
    runner.startSequence(runner.waitSeconds(0.25));
    engine.setTimeScale(0);
    stepFrames(engine, 200);
    EXPECT_EQ(runner.trace.size(), 1u);
    engine.setTimeScale(1);
    // 0.25 s is exactly 16 frames, so this passes only if the 200 frames at scale 0 neither used
    // up nor lengthened the wait.
    stepFrames(engine, 16);
    EXPECT_EQ(runner.trace.size(), 2u);
}

TEST_F(SequenceTest, WaitsOnAnOperation) {
    runner.startSequence(runner.waitOp());
    stepFrames(engine, 5);
    EXPECT_TRUE(runner.trace.empty());
    runner.op.complete();
    engine.step(test::kDt);
    EXPECT_EQ(runner.trace, (std::vector<std::string>{"op done"}));
}

TEST_F(SequenceTest, StopByNameRunsCleanupAndLeavesOthers) {
    runner.startSequence(runner.waitSeconds(1), "a");
    runner.startSequence(runner.waitSeconds(1), "b");
    runner.stopSequences("a");
    EXPECT_EQ(runner.cleanups, 1);
    EXPECT_EQ(runner.runningSequences(), 1);
    stepFrames(engine, 70);
    EXPECT_EQ(runner.cleanups, 2);
    // The last entry is the resumed line of "b". Had "a" gone on as well, the same text would
    // stand in the trace twice.
    EXPECT_EQ(std::count(runner.trace.begin(), runner.trace.end(), runner.trace.back()), 1);
}

TEST_F(SequenceTest, SwitchingTheObjectOffAbandonsButDisablingTheComponentDoesNot) {
    runner.startSequence(runner.waitSeconds(0.1));
    runner.setEnabled(false);
    // 0.1 s is 6.4 frames, so the wait ends on the seventh and ten steps are enough.
    stepFrames(engine, 10);
    EXPECT_EQ(runner.trace.size(), 2u) << "a disabled component's sequence goes on";
    runner.setEnabled(true);
    runner.startSequence(runner.waitSeconds(0.1));
    object.setActive(false);
    EXPECT_EQ(runner.cleanups, 2) << "abandoned with its cleanup run";
    object.setActive(true);
    stepFrames(engine, 10);
    // The third entry is the second sequence's start; switching the object on again does not
    // revive what was abandoned.
    EXPECT_EQ(runner.trace.size(), 3u);
}

struct Doomed : Component {
    int* cleanups = nullptr;
    Sequence hold() {
        Cleanup guard{cleanups};
        co_await wait::seconds(1);
    }
};

TEST_F(SequenceTest, DestroyingTheObjectAbandonsItsSequences) {
    int cleanups = 0;  // outlives the component
    auto& doomed = engine.createObject("doomed").addComponent<Doomed>();
    doomed.cleanups = &cleanups;
    doomed.startSequence(doomed.hold());
    engine.destroy(doomed.object());
    // The count is read after a step, and doomed is not touched again once its destruction is
    // asked for.
    engine.step(test::kDt);
    EXPECT_EQ(cleanups, 1);
}

TEST_F(SequenceTest, ASequenceMayStopItself) {
    runner.startSequence(runner.stopsItself());
    // Already 1 before any step: the body ran inside startSequence up to its first wait and was
    // torn down there.
    EXPECT_EQ(runner.cleanups, 1);
    stepFrames(engine, 2);
    EXPECT_TRUE(runner.trace.empty());
}

TEST_F(SequenceTest, InactiveObjectCannotStartOne) {
    LogCapture log;
    object.setActive(false);
    // Calling waitSeconds only creates the coroutine. Its first trace line would be written once
    // startSequence ran the body.
    runner.startSequence(runner.waitSeconds(0.1));
    EXPECT_TRUE(runner.trace.empty()) << "its body never runs";
    EXPECT_TRUE(log.contains(LogLevel::Warning, "not active"));
}

}  // namespace
