// Projectiles in the training ground: 500 in flight, one fixed step with their movement, the
// physics step and their contact tests (the flock is renewed, off the clock, before it reaches
// the walls); the same step with no projectile, for what the ground costs alone; and one shot's
// whole life, with the heap allocations it makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/heap_count.h"
#include "bench/training_ground.h"
#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/combat/bullet.h"

namespace {

using grit::Quat;
using grit::Vec3;

void spawnFlock(grit::Engine& engine, grit::ContentLibrary& content,
                std::vector<grit::Ref<grit::SceneObject>>& flock) {
    for (auto& r : flock)
        if (r) engine.destroy(*r);
    flock.clear();
    static const char* kTemplates[] = {"templates/combat/bullet_rifle.json",
                                       "templates/combat/pellet.json",
                                       "templates/combat/bullet_pistol.json"};
    grit::Random& random = engine.random();
    for (int i = 0; i < 500; ++i) {
        const Vec3 at{random.range(-25.0f, 25.0f), random.range(0.5f, 3.0f),
                      random.range(-15.0f, 35.0f)};
        const Quat rot = Quat::euler(random.range(-5.0f, 5.0f), random.range(0.0f, 360.0f), 0);
        grit::SceneObject* o = content.instantiate(kTemplates[i % 3], at, rot);
        if (!o) continue;
        // Slow enough to stay in the air for the renewal period; the hit tests run all the same.
        if (auto* b = o->getComponent<game::Bullet>()) {
            b->BulletVelocity = 4;
            if (i % 2) b->FinalPoint = at + rot * Vec3{0, 0, 30};
        }
        flock.push_back(o);
    }
}

void BM_Bullets_500(benchmark::State& state) {
    grit::Engine engine;
    if (!bench::loadTrainingGround(engine, state)) return;
    grit::ContentLibrary& content = *engine.service<grit::ContentLibrary>();
    const double step = engine.time().fixedDeltaTime;
    std::vector<grit::Ref<grit::SceneObject>> flock;
    int n = 0;
    long long allocations = 0, steps = 0;
    for (auto _ : state) {
        if (n++ % 25 == 0) {
            state.PauseTiming();
            spawnFlock(engine, content, flock);
            engine.step(step);
            state.ResumeTiming();
        }
        const long long before = bench::heapAllocations();
        engine.step(step);
        allocations += bench::heapAllocations() - before;
        ++steps;
    }
    state.counters["alive"] = static_cast<double>(
        std::count_if(flock.begin(), flock.end(), [](const auto& r) { return bool(r); }));
    state.counters["heap_allocs_per_step"] =
        steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0;
}
BENCHMARK(BM_Bullets_500)->Unit(benchmark::kMicrosecond);

void BM_Bullets_None(benchmark::State& state) {
    grit::Engine engine;
    if (!bench::loadTrainingGround(engine, state)) return;
    const double step = engine.time().fixedDeltaTime;
    long long allocations = 0, steps = 0;
    for (auto _ : state) {
        const long long before = bench::heapAllocations();
        engine.step(step);
        allocations += bench::heapAllocations() - before;
        ++steps;
    }
    state.counters["heap_allocs_per_step"] =
        steps ? static_cast<double>(allocations) / static_cast<double>(steps) : 0;
}
BENCHMARK(BM_Bullets_None)->Unit(benchmark::kMicrosecond);

/// One rifle shot from spawn to its removal on a wall 20 m off, impact effect and hole made.
/// Allocations the ground makes by itself in as many steps are taken off.
void BM_Bullet_Shot(benchmark::State& state) {
    grit::Engine engine;
    if (!bench::loadTrainingGround(engine, state)) return;
    grit::ContentLibrary& content = *engine.service<grit::ContentLibrary>();
    const double step = engine.time().fixedDeltaTime;
    grit::SceneObject& wall = engine.createObject("BenchWall");
    wall.setPosition({0, 30, 20});
    wall.setLocalScale({4, 4, 0.5f});
    wall.setLayer(15);
    wall.addComponent<grit::BoxCollider>();
    const Vec3 muzzle{0, 30, 0}, aim{0, 30, 19.75f};
    const Quat forward = Quat::lookRotation({0, 0, 1});
    for (int i = 0; i < 8; ++i)  // warm the template cache and the physics world
        engine.step(step);
    const long long quietBefore = bench::heapAllocations();
    constexpr int kQuietSteps = 64;
    for (int i = 0; i < kQuietSteps; ++i)
        engine.step(step);
    const double groundPerStep =
        static_cast<double>(bench::heapAllocations() - quietBefore) / kQuietSteps;

    double spawnAllocs = 0, lifeAllocs = 0;
    long long shots = 0, steps = 0;
    for (auto _ : state) {
        const long long before = bench::heapAllocations();
        grit::SceneObject* o =
            content.instantiate("templates/combat/bullet_rifle.json", muzzle, forward);
        if (!o) {
            state.SkipWithError("the rifle bullet template did not load");
            return;
        }
        if (auto* b = o->getComponent<game::Bullet>()) {
            b->FinalPoint = aim;
            b->DestroyBulletRotation = {0, 0, -1};
        }
        engine.destroy(*o, 10);
        const long long spawned = bench::heapAllocations();
        grit::Ref<grit::SceneObject> shot(o);
        int lived = 0;
        while (shot && lived < 64) {
            engine.step(step);
            ++lived;
        }
        spawnAllocs += static_cast<double>(spawned - before);
        lifeAllocs +=
            static_cast<double>(bench::heapAllocations() - spawned) - groundPerStep * lived;
        steps += lived;
        ++shots;
    }
    if (!shots) return;
    const double n = static_cast<double>(shots);
    state.counters["allocs_spawn"] = spawnAllocs / n;
    state.counters["allocs_flight_and_hit"] = lifeAllocs / n;
    state.counters["allocs_per_shot"] = (spawnAllocs + lifeAllocs) / n;
    state.counters["steps_per_shot"] = static_cast<double>(steps) / n;
}
BENCHMARK(BM_Bullet_Shot)->Unit(benchmark::kMicrosecond);

}  // namespace
