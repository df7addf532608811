/*
 * Checks when the engine calls a component's hooks, and when objects and the handles to them die.
 * Components append to one shared list of events, and the tests compare that list after stepping
 * frames. Most of the order rules rest on three things: batches hold back hooks, updates go phase
 * by phase across all components, and destruction waits for the end of the frame.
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

// Kept outside the components so that events from a destroyed one can still be read. It is shared
// by all tests, so the fixture clears it before each.
std::vector<std::string> gEvents;

struct Recorder : Component {
    std::string label = "?";
    void onCreated() override { gEvents.push_back(label + ":created"); }
    void onEnabled() override { gEvents.push_back(label + ":enabled"); }
    void onFirstFrame() override { gEvents.push_back(label + ":first"); }
    void onFrame() override { gEvents.push_back(label + ":frame"); }
    void onFixedStep() override { gEvents.push_back(label + ":fixed"); }
    void onLateFrame() override { gEvents.push_back(label + ":late"); }
    void onDisabled() override { gEvents.push_back(label + ":disabled"); }
    void onDestroyed() override { gEvents.push_back(label + ":destroyed"); }
};

// Without the batch, onCreated and onEnabled would run inside addComponent and be recorded under
// the default label "?".
Recorder& addRecorder(Engine& e, const std::string& label, SceneObject* parent = nullptr) {
    e.beginBatch();  // hooks wait until the label is set
    auto& r = e.createObject(label, parent).addComponent<Recorder>();
    r.label = label;
    e.endBatch();
    return r;
}

struct LifecycleTest : ::testing::Test {
    void SetUp() override { gEvents.clear(); }
    Engine engine;
};

TEST_F(LifecycleTest, BatchRunsAllCreatedAndEnabledBeforeAnyFirstFrame) {
    engine.beginBatch();
    // addRecorder opens and closes a batch of its own inside this one. The inner endBatch must not
    // release the hooks; the outer one does.
    addRecorder(engine, "a");
    addRecorder(engine, "b");
    EXPECT_TRUE(gEvents.empty()) << "no hook runs while a batch is being built";
    engine.endBatch();
    stepFrames(engine, 1, 0.001);  // no fixed step
    std::vector<std::string> expected = {"a:created", "a:enabled", "b:created", "b:enabled",
                                         "a:first",   "b:first",   "a:frame",   "b:frame",
                                         "a:late",    "b:late"};
    EXPECT_EQ(gEvents, expected);
}

struct Spawner : Component {
    Recorder* spawned = nullptr;
    void onFrame() override {
        // The helper closes its batch here, in the middle of the update phase, so created and
        // enabled run at once while the first frame waits for the next step. The check on spawned
        // keeps later frames from adding more.
        if (!spawned) spawned = &addRecorder(engine(), "late");
    }
};

TEST_F(LifecycleTest, ComponentEnabledDuringAFrameFirstUpdatesInTheNext) {
    engine.createObject("spawner").addComponent<Spawner>();
    stepFrames(engine, 1, 0.001);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"late:created", "late:enabled"}));
    gEvents.clear();
    stepFrames(engine, 1, 0.001);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"late:first", "late:frame", "late:late"}));
}

struct SelfDestroyer : Component {
    bool enabledCalled = false, firstCalled = false, frameCalled = false;
    // Asks for destruction from inside the first hook, before onEnabled has had its turn.
    void onCreated() override { engine().destroy(object()); }
    void onEnabled() override { enabledCalled = true; }
    void onFirstFrame() override { firstCalled = true; }
    void onFrame() override { frameCalled = true; }
};

TEST_F(LifecycleTest, ObjectDestroyedInItsOwnCreatedGetsNoFurtherCalls) {
    auto& o = engine.createObject("dup");
    auto& s = o.addComponent<SelfDestroyer>();
    // Read before any frame is stepped, because the component is gone once the pending destroy is
    // carried out.
    EXPECT_FALSE(s.enabledCalled);
    Ref<SceneObject> ref(&o);
    stepFrames(engine, 2);
    EXPECT_FALSE(ref.alive());
}

struct Killer : Component {
    Ref<SceneObject> victim;
    bool victimSeenAfterDestroy = false;
    void onFrame() override {
        // The object can still be reached while its destroy is pending, so the second check avoids
        // asking twice.
        if (victim && !victim->destroyPending()) engine().destroy(*victim);
    }
};
struct Witness : Component {
    Ref<SceneObject> victim;
    bool sawPendingVictim = false;
    void onFrame() override {
        if (victim && victim->destroyPending()) sawPendingVictim = true;
    }
};

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    auto& victim = engine.createObject("victim");
    auto& child = engine.createObject("child", &victim);
    engine.beginBatch();
    auto& rec = child.addComponent<Recorder>();
    rec.label = "child";
    engine.endBatch();
    // The killer must be created before the witness: both have the same execution order, so scene
    // order decides, and the witness has to update after the destroy was requested. With just one
    // frame stepped, the other order would leave it nothing to see.
    engine.createObject("killer").addComponent<Killer>().victim = &victim;
    auto& w = engine.createObject("witness").addComponent<Witness>();
    w.victim = &victim;
    Ref<SceneObject> childRef(&child);
    stepFrames(engine, 1, 0.001);
    EXPECT_TRUE(w.sawPendingVictim) << "later updates of the same frame still see the object";
    EXPECT_FALSE(childRef.alive()) << "children go with their parent";
    EXPECT_EQ(gEvents.back(), "child:destroyed");
    // The child goes through disabled and then destroyed, though destroy was called on its parent
    // alone.
    EXPECT_EQ(gEvents[gEvents.size() - 2], "child:disabled");
}

TEST_F(LifecycleTest, DestroyWithDelayUsesScaledTime) {
    auto& o = engine.createObject("bomb");
    Ref<SceneObject> ref(&o);
    engine.destroy(o, 1.0);
    // 63 frames of 1/64 s make 0.984 s, just short of the delay. The 100 frames at scale 0 add
    // nothing, so a single further frame reaches exactly 1.0 s.
    stepFrames(engine, 63);
    EXPECT_TRUE(ref.alive());
    engine.setTimeScale(0);
    stepFrames(engine, 100);
    EXPECT_TRUE(ref.alive()) << "time scale 0 holds a scheduled destroy";
    engine.setTimeScale(1);
    stepFrames(engine, 1);
    EXPECT_FALSE(ref.alive());
}

TEST_F(LifecycleTest, SwitchingOffParentDisablesChildrenAndBackOn) {
    auto& parent = engine.createObject("p");
    addRecorder(engine, "c", &parent);
    stepFrames(engine, 1, 0.001);
    gEvents.clear();
    parent.setActive(false);
    // Checked without stepping a frame: onDisabled runs inside setActive, and it reaches the child
    // through its parent.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"c:disabled"}));
    stepFrames(engine, 1, 0.001);
    EXPECT_EQ(gEvents.size(), 1u) << "no updates while inactive";
    parent.setActive(true);
    EXPECT_EQ(gEvents.back(), "c:enabled");
}

TEST_F(LifecycleTest, InactiveObjectGetsItsFirstMomentsWhenFirstSwitchedOn) {
    auto& o = engine.createObject("panel");
    o.setActive(false);
    auto& r = o.addComponent<Recorder>();
    // No batch is needed to set the label here, because hooks do not run while the object is
    // inactive.
    r.label = "panel";
    stepFrames(engine, 2, 0.001);
    EXPECT_TRUE(gEvents.empty());
    o.setActive(true);
    stepFrames(engine, 1, 0.001);
    EXPECT_EQ(gEvents.front(), "panel:created");
    // Index 2 follows created and enabled, the same order as for an object that was active from
    // the start.
    EXPECT_EQ(gEvents[2], "panel:first");
}

struct Early : Component {
    static constexpr int kExecutionOrder = -100;
    void onFrame() override { gEvents.push_back("early"); }
};
struct Plain : Component {
    void onFrame() override { gEvents.push_back("plain"); }
};

TEST_F(LifecycleTest, ExecutionOrderBeforeSceneOrder) {
    // Plain is created first, so scene order alone would run it first; the order of -100 has to
    // override that.
    engine.createObject("a").addComponent<Plain>();
    engine.createObject("b").addComponent<Early>();
    stepFrames(engine, 1, 0.001);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"early", "plain"}));
}

TEST(Handles, RefReadsEmptyAfterDestroyAndSlotReuse) {
    Engine engine;
    auto& a = engine.createObject("a");
    Ref<SceneObject> ra(&a);
    engine.destroy(a);
    stepFrames(engine, 1);
    EXPECT_FALSE(ra);
    auto& b = engine.createObject("b");  // may reuse a's slot
    EXPECT_FALSE(ra) << "a new object in the same slot is not the old one";
    // A handle made for the new object must work even if it shares the slot with the stale one.
    EXPECT_EQ(Ref<SceneObject>(&b).get(), &b);
}

TEST(Handles, ClassWideSlotOutlivesItsEngine) {
    // Static storage keeps the handle alive after the inner block has destroyed the engine, so the
    // last check reads it with no engine left to ask.
    static Ref<SceneObject> slot;
    {
        Engine engine;
        slot = &engine.createObject("x");
        EXPECT_TRUE(slot);
    }
    EXPECT_FALSE(slot);
}

}  // namespace
