// One frame of the player on foot in the training ground, headless: the input system, the
// controller with its locomotion and the camera rig, with the physics and animation they drive.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/training_ground.h"
#include "engine/anim/animation_system.h"
#include "engine/assets/content_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "game/player/third_person_controller.h"
#include "game/registry.h"

namespace {

using grit::input::EventType;
using grit::input::InputEvent;
using grit::input::Key;

void BM_PlayerFrame(benchmark::State& state) {
    grit::Engine engine;
    if (!bench::loadTrainingGround(engine, state)) return;
    auto& input = *engine.system<grit::input::InputSystem>();
    auto* player = engine.findFirst<game::ThirdPersonController>();
    constexpr double kFrame = 1.0 / 60.0;
    for (int i = 0; i < 30; ++i)
        engine.step(kFrame);

    // Run in circles: forward held, turning by mouse, so it never leaves the ground's middle.
    input.queue(InputEvent::key(EventType::KeyDown, Key::W));
    input.queue(InputEvent::key(EventType::KeyDown, Key::LeftShift));
    for (auto _ : state) {
        input.queue(InputEvent::mouseMove(0, 0, 6, 0));
        engine.step(kFrame);
    }
    benchmark::DoNotOptimize(player->object().position());
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
