// The component base: enabling, sequences and delayed calls of one component.
#include "engine/core/component.h"

#include "engine/core/engine.h"

namespace grit {

// Forwards a component's requests to its Engine, which keeps the sequence records and the delayed
// calls. The engine is reached through object_, so sequences and calls need a component that
// already sits on an object. setEnabled checks for one and, without it, only stores the flag.
Component::~Component() = default;

Engine& Component::engine() const { return object_->engine(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (object_) engine().componentLivenessChanged(*this);
}

void Component::startSequence(Sequence sequence, std::string name) {
    engine().runSequenceStart(*this, std::move(sequence), std::move(name));
}
void Component::stopSequences() { engine().stopSequences(*this, {}, true); }
void Component::stopSequences(std::string_view name) { engine().stopSequences(*this, name, false); }

// A rate below zero marks a call that runs once, so callRepeating given a negative rate also runs
// once.
void Component::callLater(std::string_view method, double delay) {
    engine().scheduleCall(*this, method, delay, -1);
}
void Component::callRepeating(std::string_view method, double delay, double rate) {
    engine().scheduleCall(*this, method, delay, rate);
}
bool Component::isCallPending(std::string_view method) const {
    return engine().isCallPending(*this, method);
}
bool Component::isAnyCallPending() const { return engine().isCallPending(*this, {}); }
void Component::cancelCalls(std::string_view method) { engine().cancelCalls(*this, method, false); }
void Component::cancelAllCalls() { engine().cancelCalls(*this, {}, true); }

}  // namespace grit
