// Fifty enemy agents in the patrol level, headless: each walks its patrol (a path rebuilt every
// frame, corners, turning) and runs its sight pulse against the player. Animation is switched
// off so the frame measured is the AI's: core, navigation (paths, moves, the crowd) and vision.
// The two smaller benchmarks give the share of the path queries and of the sight pulses.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/depot_scene.h"
#include "engine/anim/animator.h"
#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "engine/setup/engine_setup.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/vigil_ai.h"
#include "game/registry.h"

namespace {

using grit::Vec3;

// The patrol behaviours come later; this one walks the agent's route or random points.
class PatrolDriver : public game::AIStateBehaviour {
  public:
    Slot slot() const override { return Slot::Normal; }
    void onFrame() override {
        game::VigilAI& a = *ai;
        if (!hasPoint_) {
            a.waypoints.randomize ? a.RandomNavMeshLocation() : a.NextWayPoint();
            hasPoint_ = true;
        }
        if (a.MoveTo(a.endDestination, 2.5f, 5, "Walk", 0.2f, "front", 0)) hasPoint_ = false;
    }

  private:
    bool hasPoint_ = false;
};

struct PatrolScene {
    grit::Engine engine;
    std::vector<game::VigilAI*> agents;
    bool ok = false;
    std::string error;

    PatrolScene() {
        bench::Depot depot;
        if (!bench::loadDepot(engine, depot, error)) return;
        engine.random().reseed(11);
        grit::ContentLibrary& content = *depot.content;
        grit::NavWorld& nav = *depot.nav;
        grit::SceneObject* level = depot.level;
        // Fill up to fifty with random patrollers on a grid of free mesh points.
        std::vector<game::VigilAI*> guards;
        level->getComponentsInChildren(guards);
        const int wanted = 50 - static_cast<int>(guards.size());
        int extra = 0;
        for (int gx = -15; gx <= 15 && extra < wanted; gx += 4)
            for (int gz = -15; gz <= 15 && extra < wanted; gz += 4) {
                const Vec3 p{-20.0f + static_cast<float>(gx), 0, -20.0f + static_cast<float>(gz)};
                const grit::NavSample s = nav.mesh()->samplePosition(p, 0.5f);
                if (!s.found) continue;
                grit::SceneObject* e = content.instantiate("templates/enemy_grunt_agent.json",
                                                           s.position, grit::Quat{}, level);
                if (e) ++extra;
            }
        bench::addPlayerTarget(engine, {-20, 0, -28});

        level->getComponentsInChildren(agents);
        int i = 0;
        for (game::VigilAI* a : agents) {
            auto& d = a->object().addComponent<PatrolDriver>();
            a->normalStateBehaviour = &d;
            a->alertStateBehaviour = &d;
            a->attackStateBehaviour = &d;
            a->surprisedStateBehaviour = &d;
            a->warnEmptyBehavioursOnStart = false;
            a->visionCheckElapsed = i++ % (a->vision.pulseRate + 1);  // pulses spread over frames
            if (auto* anim = a->object().getComponentInChildren<grit::Animator>())
                anim->setEnabled(false);
        }
        for (int f = 0; f < 30; ++f)
            engine.step(1.0 / 60.0);
        ok = agents.size() == 50;
        if (!ok) error = "expected 50 agents, got " + std::to_string(agents.size());
    }
};

void BM_Agents_50(benchmark::State& state) {
    PatrolScene scene;
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    for (auto _ : state)
        scene.engine.step(1.0 / 60.0);
    state.counters["agents"] = static_cast<double>(scene.agents.size());
}
BENCHMARK(BM_Agents_50)->Unit(benchmark::kMicrosecond);

// The path queries of one frame: every walking agent rebuilds its path once.
void BM_Agents_50_PathQueries(benchmark::State& state) {
    PatrolScene scene;
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    for (auto _ : state)
        for (game::VigilAI* a : scene.agents)
            benchmark::DoNotOptimize(a->IsPathReachable(a->endDestination));
}
BENCHMARK(BM_Agents_50_PathQueries)->Unit(benchmark::kMicrosecond);

// Every agent's sight pulse at once (overlap, cone, line-of-sight rays); a frame runs about
// one in pulseRate + 1 of them.
void BM_Agents_50_SightPulses(benchmark::State& state) {
    PatrolScene scene;
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    for (auto _ : state)
        for (game::VigilAI* a : scene.agents) {
            a->visionCheckElapsed = a->vision.pulseRate;
            a->VisionCheck();
        }
}
BENCHMARK(BM_Agents_50_SightPulses)->Unit(benchmark::kMicrosecond);

}  // namespace
