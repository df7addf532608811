// The order of a scene load: the old scene is switched off and destroyed before the new one is
// created and switched on, the systems see the new scene before any first frame, and an object
// kept across loads goes on (its timed sequences too).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/sequence.h"
#include "tests/support/manual_clock.h"

namespace grit {
namespace {

// Shared by the probes and the load watcher, so a single list shows how component callbacks and
// system calls are ordered against each other.
std::vector<std::string> gLog;

struct Probe : Component {
    int ticks = 0;
    void onCreated() override { gLog.push_back(object().name() + " created"); }
    void onEnabled() override { gLog.push_back(object().name() + " enabled"); }
    void onFirstFrame() override { gLog.push_back(object().name() + " first frame"); }
    void onDisabled() override { gLog.push_back(object().name() + " disabled"); }
    void onDestroyed() override { gLog.push_back(object().name() + " destroyed"); }
    // Doesn't end by itself: it counts once when it starts and once more each time it is resumed,
    // so a sequence dropped by a load shows as a count that stops rising.
    Sequence tick() {
        for (;;) {
            ++ticks;
            co_await wait::nextFrame();
        }
    }
};

// Reads the active scene's name inside the callback, so the entry also proves that the name has
// already changed when systems are told of the load.
struct LoadWatcher : EngineSystem {
    void sceneLoaded(Engine& engine) override {
        gLog.push_back("systems see " + engine.activeSceneName());
    }
};

TEST(SceneLoadOrder, OldSceneGoesFirstThenTheNewOneStartsAndKeptObjectsRunOn) {
    Engine engine;
    engine.types().add<Probe>("Probe");
    engine.addSystem(std::make_unique<LoadWatcher>());
    ContentLibrary& lib = installContent(engine, {.root = "/nonexistent-content"});
    lib.addSceneText("Start", R"({"format": "gritline-scene", "version": 1, "objects": [
      {"name": "Keeper", "keepAcrossLoads": true, "components": [{"type": "Probe"}]},
      {"name": "Old", "components": [{"type": "Probe"}],
       "children": [{"name": "OldChild", "components": [{"type": "Probe"}]}]}]})");
    lib.addSceneText("Next", R"({"format": "gritline-scene", "version": 1, "objects": [
      {"name": "New", "components": [{"type": "Probe"}]}]})");
    ASSERT_TRUE(engine.loadNow("Start"));
    engine.step(test::kDt);
    // Held across the load below; the pointer stays good only because Keeper is marked
    // keepAcrossLoads.
    Probe* keeper = engine.findByName("Keeper")->getComponent<Probe>();
    keeper->startSequence(keeper->tick());
    engine.step(test::kDt);
    const int ticksBefore = keeper->ticks;
    ASSERT_EQ(ticksBefore, 2);

    gLog.clear();
    engine.requestLoad("Next");
    EXPECT_TRUE(engine.findByName("Old")) << "a requested load waits for the end of the frame";
    engine.step(test::kDt);
    // One step produces the whole list. Both old objects are disabled before either is destroyed,
    // parent before child each time, and Keeper has no entry because it is neither switched off
    // nor created again.
    EXPECT_EQ(gLog, (std::vector<std::string>{"Old disabled", "OldChild disabled", "Old destroyed",
                                              "OldChild destroyed", "New created", "New enabled",
                                              "systems see Next", "New first frame"}));
    EXPECT_EQ(engine.activeSceneName(), "Next");
    EXPECT_FALSE(engine.findByName("Old"));
    ASSERT_EQ(engine.findByName("Keeper"), &keeper->object());
    engine.step(test::kDt);
    // One tick falls in the step that swaps the scenes and one in the step after it, so 2 becomes
    // 4.
    EXPECT_EQ(keeper->ticks, ticksBefore + 2) << "the kept object's sequence runs every frame";
}

}  // namespace
}  // namespace grit
