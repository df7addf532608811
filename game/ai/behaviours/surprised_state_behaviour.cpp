/*
 * Runs a reaction in two phases from onFrame(): the agent first turns toward enemyPosOnSurprised,
 * then plays the animation while a timer counts up to the duration and hands over to the attack
 * state. turningDone separates the phases, and Reset() clears it with the timer and the audio flag
 * so that the next surprise begins with the turn again.
 */
#include "game/ai/behaviours/surprised_state_behaviour.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/ai/behaviours/behaviour_voice.h"
#include "game/ai/vigil_ai.h"

namespace game {

void SurprisedStateBehaviour::reflect(grit::TypeBuilder<SurprisedStateBehaviour>& t) {
    t.field("anim", &SurprisedStateBehaviour::anim)
        .field("animT", &SurprisedStateBehaviour::animT)
        .field("duration", &SurprisedStateBehaviour::duration)
        .field("playAudio", &SurprisedStateBehaviour::playAudio)
        .method("Reset", &SurprisedStateBehaviour::Reset);
}

void SurprisedStateBehaviour::onFrame() {
    VigilAI* a = ai.get();
    if (!a) return;
    if (!turningDone) {
        const Waypoints& w = a->waypoints;
        // A target on the very spot gives no direction to face: nothing to turn to.
        const grit::Vec3 to = a->enemyPosOnSurprised - a->object().position();
        // Height is ignored, and the limit applies to the squared distance: 1e-6 means closer than
        // 0.001 on the ground plane.
        if (to.x * to.x + to.z * to.z < 1e-6f ||
            a->TurnTo(a->enemyPosOnSurprised, w.leftTurnAnimAlert, w.rightTurnAnimAlert,
                      w.turningAnimT, kTurnSpeed))
            turningDone = true;
        // The frame that completes the turn returns here too, so the animation and timer start one
        // frame later.
        return;
    }
    a->animManager.Play(anim, animT, false);
    if (playAudio && !playedAudio) {
        // Set whatever playRandom() returns, so a clip that fails is not retried every frame.
        playedAudio = true;
        behaviour_voice::playRandom(*a, AudioScriptable::AudioType::SurprisedState);
    }
    _duration += engine().time().deltaTime;
    if (_duration >= duration) {
        Reset();
        a->SetState(VigilAI::State::attack);
    }
}

void SurprisedStateBehaviour::Reset() {
    _duration = 0;
    playedAudio = false;
    turningDone = false;
}

}  // namespace game
