#include "game/ai/behaviours/ai_state_behaviour.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {

using State = VigilAI::State;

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

void AIStateBehaviour::onCreated() {
    if (!ai) ai = object().getComponent<VigilAI>();
}

void AIStateBehaviour::onFirstFrame() {
    if (!ai) ai = object().getComponent<VigilAI>();
    if (!ai || !ownsState(ai->state)) setEnabled(false);
}

void AIStateBehaviour::onDisabled() {
    resetBehaviour();
}

}  // namespace game
