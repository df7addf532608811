#pragma once
// Plugs input into the frame: the events handed over for a frame become the Input state at the
// very start of that frame (beginFrame), before any component runs.
#include <span>
#include <vector>

#include "engine/core/system.h"
#include "engine/input/input.h"

namespace grit {
class Engine;
}

namespace grit::input {

class InputSystem : public EngineSystem {
  public:
    explicit InputSystem(InputMap map = {});

    /// Hands over events for the next frame (the app loop, a replay, or a test).
    void queue(std::span<const InputEvent> events);
    void queue(const InputEvent& event) { pending_.push_back(event); }

    void beginFrame(Engine& engine) override;

    Input& state() { return input_; }
    const Input& state() const { return input_; }
    /// The events the current frame was built from.
    std::span<const InputEvent> frameEvents() const { return current_; }

  private:
    Input input_;
    std::vector<InputEvent> pending_;
    std::vector<InputEvent> current_;
};

/// The engine's input state, or null when no InputSystem is installed.
const Input* inputOf(const Engine& engine);

/// Adds the input system (once; later calls return the same one). Install it before the other
/// systems: it must see each frame's events first.
InputSystem& installInput(Engine& engine);

}  // namespace grit::input
