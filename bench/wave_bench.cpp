// The wave mode's arena with a hundred wave enemies alive at once, chasing the player through
// their own crowd and striking at it: one whole headless frame of the game as it ships (input,
// game components, the melee agents and their crowd steering, physics, animation, audio mixing
// on the null device). The player is kept alive so every frame measured is a full fight.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/heap_count.h"
#include "engine/anim/animator.h"
#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/melee_agent.h"
#include "game/bootstrap.h"
#include "game/flow/game_manager.h"
#include "game/player/third_person_controller.h"
#include "game/waves/s_wave_manager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kEnemies = 100;

struct WaveArena {
    grit::Engine engine;
    std::filesystem::path dataDir;
    game::ThirdPersonController* player = nullptr;
    std::vector<grit::MeleeAgent*> agents;
    std::string error;

    WaveArena() {
        dataDir = std::filesystem::temp_directory_path() / "gritline_bench_waves";
        std::filesystem::remove_all(dataDir);
        game::GameSetup setup;
        setup.dataDir = dataDir.string();
        game::installGame(engine, setup);
        engine.random().reseed(23);
        game::GameManager::ensure(engine).WaveMode = true;
        if (!engine.loadNow("OperationMode")) {
            error = "the wave arena did not load";
            return;
        }
        for (int i = 0; i < 3; ++i)
            engine.step(kFrame);
        // The hundred come at once, in rings round the player, instead of wave by wave.
        if (auto* waves = engine.findFirst<game::S_WaveManager>()) {
            waves->stopSequences();
            waves->setEnabled(false);
        }
        player = engine.findFirst<game::ThirdPersonController>();
        auto* content = engine.service<grit::ContentLibrary>();
        if (!player || !content) {
            error = "no player in the arena";
            return;
        }
        const grit::Vec3 centre = player->object().position();
        auto& alive = game::GameManager::ensure(engine).EnemiesAlive;
        for (int i = 0; i < kEnemies; ++i) {
            const float ring = 4.0f + 2.5f * static_cast<float>(i % 5);
            const float yaw = 360.0f * static_cast<float>(i) / kEnemies;
            const grit::Vec3 at = centre + grit::Quat::euler(0, yaw, 0) * grit::Vec3{0, 0, ring};
            const char* kind = i % 7 == 0   ? "templates/waves/wave_brute.json"
                               : i % 3 == 0 ? "templates/waves/wave_runner.json"
                                            : "templates/waves/wave_walker.json";
            grit::SceneObject* e =
                content->instantiate(kind, at, grit::Quat::euler(0, yaw + 180, 0));
            if (!e) continue;
            alive.emplace_back(e);
            if (auto* a = e->getComponent<grit::MeleeAgent>()) agents.push_back(a);
        }
        if (agents.size() != kEnemies) {
            error = "expected " + std::to_string(kEnemies) + " enemies";
            return;
        }
        // Three seconds: the rings close in and the front ones start striking.
        for (int f = 0; f < 180; ++f)
            step();
    }
    ~WaveArena() { std::filesystem::remove_all(dataDir); }

    void step() {
        player->Health = 1e9f;
        engine.step(kFrame);
    }
};

void BM_Wave_100(benchmark::State& state) {
    grit::log::setConsoleEnabled(false);  // the receivers' per-hit lines would be the cost
    WaveArena arena;
    if (!arena.error.empty()) {
        grit::log::setConsoleEnabled(true);
        state.SkipWithError(arena.error.c_str());
        return;
    }
    int strikesBefore = 0;
    for (grit::MeleeAgent* a : arena.agents)
        strikesBefore += a->strikes();
    const long long allocationsBefore = bench::heapAllocations();
    long long frames = 0;
    for (auto _ : state) {
        arena.step();
        ++frames;
    }
    grit::log::setConsoleEnabled(true);
    int attacking = 0, chasing = 0, strikes = 0, animated = 0;
    for (grit::MeleeAgent* a : arena.agents) {
        if (auto* anim = a->object().getComponentInChildren<grit::Animator>();
            anim && anim->isLive() && anim->currentState().name != "Idle")
            ++animated;
        attacking += a->mode() == grit::MeleeAgent::Mode::Attack;
        chasing += a->mode() == grit::MeleeAgent::Mode::Chase;
        strikes += a->strikes();
    }
    state.counters["attacking"] = attacking;
    state.counters["chasing"] = chasing;
    state.counters["strikes"] = strikes - strikesBefore;
    state.counters["animated"] = animated;
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(bench::heapAllocations() - allocationsBefore) /
                     static_cast<double>(frames)
               : 0;
}
BENCHMARK(BM_Wave_100)->Unit(benchmark::kMillisecond);

}  // namespace
