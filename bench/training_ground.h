#pragma once
// Benchmarks that run game code in the training ground share this set-up: the engine systems
// a gameplay frame needs (input first), without window or sound.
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
#include "engine/ui/register.h"
#include "game/registry.h"

namespace bench {

/// Installs the systems and loads "TrainingGround"; on failure marks the benchmark skipped.
inline bool loadTrainingGround(grit::Engine& engine, benchmark::State& state) {
    engine.addSystem(std::make_unique<grit::input::InputSystem>());
    grit::render::registerRenderTypes(engine.types());
    grit::registerUiTypes(engine.types());
    game::registerGameTypes(engine.types());
    grit::ContentLibrary& content = grit::installContent(engine);
    grit::PhysicsSettings settings;
    std::string error;
    if (!settings.loadFile(content.resolve("physics.json"), error)) {
        state.SkipWithError(error.c_str());
        return false;
    }
    grit::installPhysics(engine, settings);
    grit::AnimationSystem::install(
        engine, [&content](const std::string& path) { return content.readText(path); });
    grit::installAudio(engine, true);
    if (!engine.loadNow("TrainingGround")) {
        state.SkipWithError("the training ground did not load");
        return false;
    }
    return true;
}

}  // namespace bench
