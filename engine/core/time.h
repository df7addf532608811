#pragma once
// Frame and fixed-step clocks. Scaled values follow the time scale; unscaled ones are real.
#include <cstdint>

namespace grit {

struct FrameTime {
    /// Scaled seconds of this frame (the fixed step length inside fixed steps).
    float deltaTime = 0;
    /// Real seconds of this frame, after the clamp.
    double unscaledDeltaTime = 0;
    /// Scaled seconds since start.
    double time = 0;
    /// Real seconds since start.
    double unscaledTime = 0;
    /// Scaled seconds simulated by fixed steps so far.
    double fixedTime = 0;
    /// Length of one fixed step in scaled seconds.
    float fixedDeltaTime = 0.02f;
    float timeScale = 1;
    /// Frames started so far; the first frame is 1.
    uint64_t frameCount = 0;
    /// Fixed steps run in the current frame.
    int fixedStepsThisFrame = 0;
    bool inFixedStep = false;
    /// Frame time is clamped to this before it enters the accumulator.
    double maxFrameTime = 0.25;
    int maxFixedStepsPerFrame = 8;
};

}  // namespace grit
