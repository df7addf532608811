// One frame of the player on foot in the training ground, headless: the input system, the
// controller with its locomotion and the camera rig, with the physics and animation they drive.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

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
    auto& input = engine.addSystem(std::make_unique<grit::input::InputSystem>());
    grit::render::registerRenderTypes(engine.types());
    game::registerGameTypes(engine.types());
    grit::ContentLibrary& content = grit::installContent(engine);
    grit::PhysicsSettings settings;
    std::string error;
    if (!settings.loadFile(content.resolve("physics.json"), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    grit::installPhysics(engine, settings);
    grit::AnimationSystem::install(
        engine, [&content](const std::string& path) { return content.readText(path); });
    grit::installAudio(engine, true);
    if (!engine.loadNow("TrainingGround")) {
        state.SkipWithError("the training ground did not load");
        return;
    }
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
