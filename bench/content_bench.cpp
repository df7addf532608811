// Loading content that piles many components on one object: the scene load, the navmesh bake
// that gathers the static colliders and the first physics step that builds them. Time per
// collider should stay flat as the count grows (the counts go up to the per-object limit).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/setup/engine_setup.h"

using namespace grit;

namespace {

std::string collidersOnOneObject(int count) {
    std::string s = R"({"format": "gritline-scene", "version": 1, "objects": [{"name": "Floor",
      "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
      {"name": "Wall", "position": [0, 1, 0], "components": [)";
    for (int i = 0; i < count; ++i) {
        // Side by side, as a long wall: what grows is the count, not the overlaps.
        const float x = -15 + 30.0f * static_cast<float>(i) / static_cast<float>(count);
        s += (i ? "," : "") + std::string(R"({"type": "BoxCollider", "fields": {"center": [)") +
             std::to_string(x) + R"(, 0, 0], "size": [0.2, 1, 0.2]}})";
    }
    return s + "]}]}";
}

void BM_CollidersOnOneObject(benchmark::State& state) {
    log::setConsoleLevel(LogLevel::Warning);
    const int count = static_cast<int>(state.range(0));
    const std::string scene = collidersOnOneObject(count);
    for (auto _ : state) {
        Engine engine;
        EngineSetup setup;
        setup.parts = kContentPart | kPhysicsPart | kNavPart;
        EngineSystems systems = setUpEngine(engine, setup);
        systems.content->addSceneText("Wall", scene);
        if (!engine.loadNow("Wall")) state.SkipWithError("load failed");
        engine.step(1.0 / 64);
        engine.step(1.0 / 64);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CollidersOnOneObject)->Arg(64)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace
