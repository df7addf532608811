// The input system: events handed over become the frame's input state first thing.
#include "engine/input/input_system.h"

#include "engine/core/engine.h"

namespace grit::input {

// Collects queued events in pending_ and, at beginFrame, makes them the current batch that updates
// the Input state. Events queued after that wait for the next frame.
InputSystem::InputSystem(InputMap map) : input_(std::move(map)) {
    pending_.reserve(256);
    current_.reserve(256);
}

void InputSystem::queue(std::span<const InputEvent> events) {
    pending_.insert(pending_.end(), events.begin(), events.end());
}

void InputSystem::beginFrame(Engine& engine) {
    // The two buffers trade places each frame, so their capacity is reused.
    current_.swap(pending_);
    pending_.clear();
    input_.beginFrame(current_, engine.time().unscaledDeltaTime);
}

InputSystem& installInput(Engine& engine) {
    if (InputSystem* s = engine.system<InputSystem>()) return *s;
    return engine.addSystem(std::make_unique<InputSystem>());
}

const Input* inputOf(const Engine& engine) {
    auto* s = engine.system<InputSystem>();
    return s ? &s->state() : nullptr;
}

}  // namespace grit::input
