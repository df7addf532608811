#include "game/ai/behaviours/alert_state_behaviour.h"

#include "engine/core/engine.h"
#include "game/ai/behaviours/behaviour_voice.h"
#include "game/ai/vigil_ai.h"

namespace game {

void AlertStateBehaviour::reflect(grit::TypeBuilder<AlertStateBehaviour>& t) {
    reflectHead(t);
    t.field("returnToNormal", &AlertStateBehaviour::returnToNormal)
        .field("timeToReturnNormal", &AlertStateBehaviour::timeToReturnNormal)
        .field("returningDuration", &AlertStateBehaviour::returningDuration)
        .field("returningAnim", &AlertStateBehaviour::returningAnim)
        .field("returningAnimT", &AlertStateBehaviour::returningAnimT)
        .field("playAudioOnReturn", &AlertStateBehaviour::playAudioOnReturn);
    reflectTail(t);
    reflectMethods(t);
    t.method("ResetReturnToNormal", &AlertStateBehaviour::ResetReturnToNormal);
}

void AlertStateBehaviour::afterMove() {
    if (!returnToNormal || isReturningToNormal) return;
    returnToNormalTimer += engine().time().deltaTime;
    if (returnToNormalTimer >= timeToReturnNormal)
        startSequence(ReturnToNormal(), "ReturnToNormal");
}

grit::Sequence AlertStateBehaviour::ReturnToNormal() {
    // The agent stands for the return animation; an idle of its own would end in between.
    stopIdling();
    isReturningToNormal = true;
    isIdle = true;
    returnToNormalTimer = 0;
    VigilAI& a = *ai;
    a.isIdle = true;
    a.animManager.Play(returningAnim, returningAnimT, false);
    if (playAudioOnReturn)
        behaviour_voice::playRandom(a, AudioScriptable::AudioType::ReturningToNormalState);
    co_await grit::wait::seconds(returningDuration);
    // A hit or a sighting in the same frame changes the state before this behaviour is
    // switched off; only an agent still on alert calms down.
    if (VigilAI* agent = ai.get(); agent && agent->state == VigilAI::State::alert)
        agent->SetState(VigilAI::State::normal);
    isReturningToNormal = false;
    isIdle = false;
}

void AlertStateBehaviour::ResetReturnToNormal() {
    stopSequences("ReturnToNormal");
    // A return cut short leaves the agent free to walk again.
    if (isReturningToNormal) isIdle = false;
    isReturningToNormal = false;
    returnToNormalTimer = 0;
}

void AlertStateBehaviour::resetBehaviour() {
    PatrolBehaviour::resetBehaviour();
    isReturningToNormal = false;
    returnToNormalTimer = 0;
}

}  // namespace game
