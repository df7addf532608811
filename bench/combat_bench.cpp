// Projectiles in the training ground: 500 in flight, one fixed step with their movement, the
// physics step and their contact tests. The flock is renewed (off the clock) before it
// reaches the walls.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/training_ground.h"
#include "engine/anim/animation_system.h"
#include "engine/assets/content_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "game/combat/bullet.h"
#include "game/registry.h"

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
    for (auto _ : state) {
        if (n++ % 25 == 0) {
            state.PauseTiming();
            spawnFlock(engine, content, flock);
            engine.step(step);
            state.ResumeTiming();
        }
        engine.step(step);
    }
    state.counters["alive"] = static_cast<double>(
        std::count_if(flock.begin(), flock.end(), [](const auto& r) { return bool(r); }));
}
BENCHMARK(BM_Bullets_500)->Unit(benchmark::kMicrosecond);

}  // namespace
