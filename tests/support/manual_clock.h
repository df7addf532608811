#pragma once
// Test helpers: step an engine with the manual clock (dt = 1/64, exact in binary).
#include "engine/core/engine.h"

namespace grit::test {

constexpr double kDt = 1.0 / 64.0;

/// Runs `frames` frames of kDt (or `dt`) seconds.
inline void stepFrames(Engine& engine, int frames, double dt = kDt) {
    for (int i = 0; i < frames; ++i) engine.step(dt);
}

/// Runs frames until `seconds` of real time have passed.
inline void stepSeconds(Engine& engine, double seconds, double dt = kDt) {
    stepFrames(engine, static_cast<int>(seconds / dt + 0.5), dt);
}

}  // namespace grit::test
