#pragma once
// The frame loop of the executable: platform events (or a replay) in, Engine::step with the real
// (or recorded) frame time, buffer swap, frame-rate cap. Works without a window for headless runs.
#include <cstdint>
#include <functional>

namespace grit {

class Engine;
class Window;
namespace input {
class InputSystem;
class InputRecorder;
class InputReplay;
}  // namespace input

struct AppLoopOptions {
    /// Frames to run; 0 runs until the game or the window quits (or the replay ends).
    int64_t frames = 0;
    /// Upper bound on frames per second, on top of v-sync; 0 for none.
    int fpsCap = 0;
    /// Mobile builds stop the simulation while the window has no focus.
    bool pauseOnFocusLoss = false;
    /// Frame time without a window and without a replay (headless runs are not real time).
    double headlessFrameTime = 1.0 / 60.0;
    /// Writes every frame's events and frame time.
    input::InputRecorder* recorder = nullptr;
    /// Feeds recorded frames instead of live events; the loop ends with the recording.
    input::InputReplay* replay = nullptr;
    /// Called before each frame is stepped; `last` is true for the final frame when known.
    std::function<void(int64_t frame, bool last)> beforeFrame;
};

struct AppLoopResult {
    int64_t frames = 0;
    bool quitRequested = false;
};

/// Runs frames until done. `window` may be null (headless); `input` may be null (events are then
/// dropped, but still recorded). F11 and Alt+Enter toggle fullscreen on a real window.
AppLoopResult runAppLoop(Engine& engine, Window* window, input::InputSystem* input,
                         const AppLoopOptions& options);

}  // namespace grit
