// Twenty cover shooters and the player in the depot, headless: from first sight through the
// cover search to bursts of real rounds. Animation is off, so the frame measured is the AI's
// (core, vision, navigation, cover searches and sight casts) with the rounds in flight.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/depot_scene.h"
#include "engine/anim/animator.h"
#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/cover_shooter_behaviour.h"
#include "game/ai/behaviours/going_to_cover_behaviour.h"
#include "game/ai/vigil_ai.h"
#include "game/registry.h"

namespace {

using grit::Vec3;

constexpr int kGunmen = 20;
constexpr int kFrames = 600;  // ten seconds at 60 frames a second

// One complete fight, set up by the constructor. When ok is false, error says why and the squad
// may be short or empty, so test ok before using gunmen.
struct CoverScene {
    grit::Engine engine;
    std::vector<game::VigilAI*> gunmen;
    bool ok = false;
    std::string error;

    CoverScene() {
        bench::Depot depot;
        if (!bench::loadDepot(engine, depot, error)) return;
        // A fixed seed set after the depot has loaded, so each run's squad starts from the same
        // random sequence however many draws the load made.
        engine.random().reseed(5);
        grit::ContentLibrary& content = *depot.content;
        grit::NavWorld& nav = *depot.nav;
        grit::SceneObject* level = depot.level;
        // The depot's own guards stay out of it.
        std::vector<game::VigilAI*> guards;
        // Collected before the squad exists, and the squad hangs under its own root, so the loop
        // below switches off the depot's guards and none of the gunmen.
        level->getComponentsInChildren(guards);
        for (game::VigilAI* g : guards)
            g->object().setActive(false);
        grit::SceneObject& squad = engine.createObject("Squad");
        // Eight columns by four rows give 32 candidate points for 20 places, which leaves spares
        // for points with no navmesh within 0.8 m. Both loops stop once the squad is full.
        for (int gx = -14; gx <= 14 && static_cast<int>(gunmen.size()) < kGunmen; gx += 4)
            for (int gz = 4; gz <= 16 && static_cast<int>(gunmen.size()) < kGunmen; gz += 4) {
                const Vec3 p{-20.0f + static_cast<float>(gx), 0, -20.0f + static_cast<float>(gz)};
                const grit::NavSample s = nav.mesh()->samplePosition(p, 0.8f);
                if (!s.found) continue;
                grit::SceneObject* e =
                    content.instantiate("templates/enemy_gunman_agent.json", s.position,
                                        grit::Quat::euler(0, 180, 0), &squad);
                if (!e) continue;
                game::VigilAI* a = e->getComponent<game::VigilAI>();
                // Staggers the vision counters so they do not all start in step: with a pulseRate
                // of 4, say, the gunmen would start at 0, 1, 2, 3, 4, 0 and so on.
                a->visionCheckElapsed = static_cast<int>(gunmen.size()) % (a->vision.pulseRate + 1);
                if (auto* anim = e->getComponentInChildren<grit::Animator>())
                    anim->setEnabled(false);
                gunmen.push_back(a);
            }
        // The player in the open south half, where every gunman sees it.
        bench::addPlayerTarget(engine, {-20, 0, -32});
        // The first step is taken here, where BM_Cover_20 has the clock paused, so it is not among
        // the 600 timed frames.
        engine.step(1.0 / 60.0);
        ok = static_cast<int>(gunmen.size()) == kGunmen;
        if (!ok) error = "expected 20 gunmen, got " + std::to_string(gunmen.size());
    }
};

void BM_Cover_20(benchmark::State& state) {
    int shots = 0, inCover = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new scene for every run, since the fight changes the old one. It is held by pointer so
        // that reset() below can tear it down while the clock is paused.
        auto scene = std::make_unique<CoverScene>();
        if (!scene->ok) {
            state.SkipWithError(scene->error.c_str());
            return;
        }
        state.ResumeTiming();
        for (int f = 0; f < kFrames; ++f)
            scene->engine.step(1.0 / 60.0);
        state.PauseTiming();
        for (game::VigilAI* a : scene->gunmen) {
            shots += a->object().getComponent<game::CoverShooterBehaviour>()->shotsFired();
            // Counts gunmen that have a last cover when the run ends, not how often they took one,
            // so a run adds at most 20.
            inCover += a->object().getComponent<game::GoingToCoverBehaviour>()->lastCover() ? 1 : 0;
        }
        scene.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    // The rate is frames per second and the inversion makes it seconds per frame: 3 runs are 1,800
    // frames, so 3.6 s of measured time would show as 0.002 s.
    state.counters["frame"] = benchmark::Counter(
        runs * kFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["shots_per_run"] = shots / runs;
    state.counters["took_cover"] = inCover / runs;
}
// The run count is fixed because each run also has a long untimed set-up, which the library would
// not allow for when choosing a count itself.
BENCHMARK(BM_Cover_20)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
