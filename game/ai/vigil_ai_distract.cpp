// The agent's reaction to a noise: where it goes to look, what it comes back to, and the one
// distracted clip.
#include "engine/core/engine.h"
#include "engine/math/vec.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::Vec3;
using State = VigilAI::State;

void VigilAI::Distract(Vec3 location, bool playAudio) {
    if (!canDistract || state == State::attack || state == State::hit || state == State::death ||
        !enabled())
        return;
    // Nothing runs the state without its behaviour: the agent would stand in it for good.
    if (!distractedStateBehaviour) return;
    const Vec3 point = GetSamplePosition(ValidateYPoint(location), 2 * agentRadius());
    // Nothing near the noise to walk on, or the same noise again.
    if (point == Vec3{} || grit::samePoint(point, endDestination)) return;
    endDestination = point;
    const bool wasDistracted = state == State::distracted;
    if (wasDistracted) {
        // A new noise starts the sequence again, toward the new point.
        AIStateBehaviour& b = *distractedStateBehaviour;
        b.setEnabled(false);
        b.setEnabled(true);
    } else {
        previousState = state == State::returningToAlert ? State::alert : state;
    }
    if (playAudio && playDistractedAudios && !wasDistracted && voices_)
        PlayAudio(voices_->GetAudio(AudioScriptable::AudioType::Distracted, engine().random()));
    SetState(State::distracted);
}

}  // namespace game
