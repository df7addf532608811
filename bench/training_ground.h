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
#include "engine/setup/engine_setup.h"
#include "engine/ui/register.h"
#include "game/registry.h"

namespace bench {

/// Installs the systems and loads "TrainingGround"; on failure marks the benchmark skipped.
inline bool loadTrainingGround(grit::Engine& engine, benchmark::State& state) {
    grit::setUpEngine(engine, {.parts = grit::kContentPart | grit::kInputPart | grit::kPhysicsPart |
                                        grit::kAnimationPart | grit::kAudioPart});
    game::registerGameTypes(engine.types());
    if (!engine.loadNow("TrainingGround")) {
        state.SkipWithError("the training ground did not load");
        return false;
    }
    return true;
}

}  // namespace bench
