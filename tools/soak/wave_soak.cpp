// The wave mode played headless for a long stretch of game time (30 minutes unless given),
// frame by frame as the game runs it. The scripted player never dies (its health is topped
// up) and shoots a rifle projectile at the nearest enemy ten times a second, so waves keep
// ending and the pools keep turning. Every minute of game time it prints the wave, the live
// count, the resident and peak memory, the objects in the scene, the longest frame of that
// minute and the non-finite positions found. Exit 1 when any position went non-finite.
//
//     wave_soak [MINUTES]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assets/object_pools.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/bootstrap.h"
#include "game/combat/bullet.h"
#include "game/flow/game_manager.h"
#include "game/player/third_person_controller.h"
#include "game/waves/s_wave_manager.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kShotEvery = 6;

/// Resident and peak resident memory of this process, in MiB.
std::pair<double, double> memoryMiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    double rss = 0, peak = 0;
    while (in >> key) {
        double kb = 0;
        if (key == "VmRSS:" && in >> kb) rss = kb / 1024;
        if (key == "VmHWM:" && in >> kb) peak = kb / 1024;
    }
    return {rss, peak};
}

int nonFinitePositions(const grit::Engine& engine) {
    int bad = 0;
    for (const auto& o : engine.objects())
        if (!o->destroyPending() && !o->position().isFinite()) ++bad;
    return bad;
}

grit::SceneObject* nearestEnemy(grit::Engine& engine, grit::Vec3 from) {
    grit::SceneObject* best = nullptr;
    float bestDist = 1e30f;
    for (const auto& e : game::GameManager::ensure(engine).EnemiesAlive) {
        grit::SceneObject* o = e.get();
        if (!o || !o->activeInHierarchy()) continue;
        const float d = (o->position() - from).lengthSquared();
        if (d < bestDist) bestDist = d, best = o;
    }
    return best;
}

void shoot(grit::Engine& engine, const grit::SceneObject& player) {
    const grit::Vec3 from = player.position() + grit::Vec3{0, 1.5f, 0};
    grit::SceneObject* target = nearestEnemy(engine, from);
    if (!target) return;
    const grit::Vec3 to = target->position() + grit::Vec3{0, 1.1f, 0};
    const grit::Vec3 dir = to - from;
    if (dir.lengthSquared() < 0.25f) return;
    grit::SceneObject* shot = grit::spawnPooled(engine, "templates/combat/bullet_rifle.json",
                                                from + dir.normalized() * 0.6f,
                                                grit::Quat::lookRotation(dir.normalized()));
    if (!shot) return;
    if (auto* b = shot->getComponent<game::Bullet>()) b->FinalPoint = to;
    grit::despawnPooled(*shot, 10);
}

}  // namespace

int main(int argc, char** argv) {
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    const auto dataDir =
        std::filesystem::temp_directory_path() / ("gritline_soak_" + std::to_string(::getpid()));
    grit::Engine engine;
    game::GameSetup setup;
    setup.dataDir = dataDir.string();
    game::installGame(engine, setup);
    grit::log::setConsoleLevel(grit::LogLevel::Warning);
    game::GameManager::ensure(engine).WaveMode = true;
    if (!engine.loadNow("OperationMode")) return 2;
    auto* player = engine.findFirst<game::ThirdPersonController>();
    auto* waves = engine.findFirst<game::S_WaveManager>();
    if (!player || !waves) return 2;

    std::printf("minute  wave  alive  objects  rss_MiB  peak_MiB  longest_ms  nonfinite\n");
    const long framesPerMinute = static_cast<long>(60 / kFrame + 0.5);
    double firstMinuteRss = 0, lastRss = 0, longestOverall = 0;
    int nonFiniteTotal = 0;
    for (int minute = 1; minute <= minutes; ++minute) {
        double longest = 0;
        int nonFinite = 0;
        for (long f = 0; f < framesPerMinute; ++f) {
            player->Health = 100;
            if (f % kShotEvery == 0) shoot(engine, player->object());
            const auto t0 = std::chrono::steady_clock::now();
            engine.step(kFrame);
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                    .count();
            longest = std::max(longest, ms);
            if (f % 60 == 0) nonFinite += nonFinitePositions(engine);
        }
        const auto [rss, peak] = memoryMiB();
        if (minute == 1) firstMinuteRss = rss;
        lastRss = rss;
        longestOverall = std::max(longestOverall, longest);
        nonFiniteTotal += nonFinite;
        std::printf("%6d  %4d  %5d  %7zu  %7.1f  %8.1f  %10.2f  %9d\n", minute, waves->waveNumber(),
                    waves->enemiesAlive, engine.objectCount(), rss, peak, longest, nonFinite);
        std::fflush(stdout);
    }
    const double growth = firstMinuteRss > 0 ? (lastRss / firstMinuteRss - 1) * 100 : 0;
    std::printf(
        "memory after minute 1: %.1f MiB, at the end: %.1f MiB (%+.1f %%); longest "
        "frame %.2f ms; non-finite positions %d\n",
        firstMinuteRss, lastRss, growth, longestOverall, nonFiniteTotal);
    std::filesystem::remove_all(dataDir);
    return nonFiniteTotal > 0 ? 1 : 0;
}
