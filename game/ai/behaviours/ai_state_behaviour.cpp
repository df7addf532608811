/*
 * Ties a behaviour component to its agent's state. A derived class names its slot, ownsState maps
 * the slot to states, and onFirstFrame switches the component off when the agent is in none of
 * them. The obstacle mask and the answering of calls are read by field name through reflection
 * unless a derived class overrides the accessor.
 */
#include "game/ai/behaviours/ai_state_behaviour.h"

#include <typeindex>

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

using State = VigilAI::State;

// Attack and CoverShooter own the same two states. None owns no state, so a behaviour that keeps
// the default slot is switched off at its first frame.
bool AIStateBehaviour::ownsState(State s) const {
    switch (slot()) {
        case Slot::Normal:
            return s == State::normal;
        case Slot::Alert:
            return s == State::alert;
        case Slot::Attack:
        case Slot::CoverShooter:
            return s == State::attack || s == State::returningToAlert;
        case Slot::GoingToCover:
            return s == State::goingToCover;
        case Slot::Surprised:
            return s == State::surprised;
        case Slot::Distracted:
            return s == State::distracted;
        case Slot::Hit:
            return s == State::hit;
        case Slot::AlertTag:
            return s == State::sawAlertTag;
        case Slot::None:
            return false;
    }
    return false;
}

namespace {

// A designer field of the concrete behaviour read through the type registry, so a behaviour
// that keeps the setting need not override the accessor.
nlohmann::json reflectedField(const AIStateBehaviour& b, std::string_view name) {
    // typeid on the reference yields the concrete class, whose own fields are wanted. An
    // unregistered class or a missing field gives null JSON, which the callers turn into 0 or
    // false.
    const grit::TypeInfo* type = b.engine().types().find(std::type_index(typeid(b)));
    const grit::FieldInfo* field = type ? type->field(name) : nullptr;
    return field ? field->encode(b) : nlohmann::json();
}

}  // namespace

uint32_t AIStateBehaviour::obstacleMask() const {
    const nlohmann::json v = reflectedField(*this, "obstacleLayers");
    // A signed value passes too: -1 converts to 0xFFFFFFFF, a mask with every bit set.
    return v.is_number_integer() ? v.get<uint32_t>() : 0u;
}

bool AIStateBehaviour::receivesCalls() const {
    const nlohmann::json v = reflectedField(*this, "receiveCallFromOthers");
    return v.is_boolean() && v.get<bool>();
}

void AIStateBehaviour::onCreated() {
    if (!ai) ai = object().getComponent<VigilAI>();
}

void AIStateBehaviour::onFirstFrame() {
    // A second try, for an agent added to the object after this component was created.
    if (!ai) ai = object().getComponent<VigilAI>();
    if (!ai || !ownsState(ai->state)) setEnabled(false);
}

void AIStateBehaviour::onDisabled() {
    resetBehaviour();
}

}  // namespace game
