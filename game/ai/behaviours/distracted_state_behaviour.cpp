/*
 * Works through one reaction to the noise at the agent's endDestination, a step per frame. No
 * variable names the phase: onFrame derives it from turnedToLocation, reactTimer and waitTimer,
 * and lookAround adds checkTimer for the last one. Speeds and clips are borrowed, first in
 * onFirstFrame as a fallback and later in onFrame from the behaviour of previousState. Both ways
 * out clear the phase data before handing the agent back to previousState, so the next noise
 * starts from the beginning.
 */
#include "game/ai/behaviours/distracted_state_behaviour.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/ai/behaviours/alert_state_behaviour.h"
#include "game/ai/behaviours/behaviour_voice.h"
#include "game/ai/behaviours/normal_state_behaviour.h"

namespace game {

using State = VigilAI::State;

namespace {
constexpr float kTurnAnimT = 0.25f;
// Tail shared by both messages below; it starts with a space because the behaviour's name is
// joined in front.
constexpr const char* kMissingText =
    " State Behaviour component but found nothing. It's important to set it manually to get the "
    "movement and turning animations and speeds.";
}  // namespace

void DistractedStateBehaviour::reflect(grit::TypeBuilder<DistractedStateBehaviour>& t) {
    t.field("timeToReact", &DistractedStateBehaviour::timeToReact)
        .field("checkLocation", &DistractedStateBehaviour::checkLocation)
        .field("timeBeforeMovingToLocation", &DistractedStateBehaviour::timeBeforeMovingToLocation)
        .field("checkAnim", &DistractedStateBehaviour::checkAnim)
        .field("checkAnimT", &DistractedStateBehaviour::checkAnimT)
        .field("timeToCheck", &DistractedStateBehaviour::timeToCheck)
        .field("playAudioOnCheckLocation", &DistractedStateBehaviour::playAudioOnCheckLocation)
        .field("normalStateBehaviour", &DistractedStateBehaviour::normalStateBehaviour)
        .field("alertStateBehaviour", &DistractedStateBehaviour::alertStateBehaviour);
}

void DistractedStateBehaviour::onFirstFrame() {
    // References set in the scene win; the lookup only fills empty ones.
    if (!normalStateBehaviour) normalStateBehaviour = object().getComponent<NormalStateBehaviour>();
    if (!alertStateBehaviour) alertStateBehaviour = object().getComponent<AlertStateBehaviour>();
    if (!normalStateBehaviour)
        grit::log::info(std::string("Distracted State Behaviour tried to get Normal") +
                        kMissingText);
    if (!alertStateBehaviour)
        grit::log::info(std::string("Distracted State Behaviour tried to get Alert") +
                        kMissingText);
    // A noise that interrupts a state with settings of its own (a surprise, a tag sighting)
    // walks with what the patrol uses rather than standing at speed 0 for ever.
    if (const PatrolBehaviour* p = normalStateBehaviour
                                       ? static_cast<PatrolBehaviour*>(normalStateBehaviour.get())
                                       : alertStateBehaviour.get()) {
        // The normal behaviour is preferred over the alert one. Turn clips are not borrowed here,
        // so they stay empty until the agent comes from the normal or alert state.
        moveSpeed = p->moveSpeed;
        turnSpeed = p->turnSpeed;
        moveAnim = p->moveAnim;
    }
    AIStateBehaviour::onFirstFrame();
}

void DistractedStateBehaviour::takeSettingsOfPreviousState() {
    VigilAI& a = *ai;
    const PatrolBehaviour* from = nullptr;
    if (a.previousState == State::normal) {
        from = normalStateBehaviour.get();
        leftTurn = a.waypoints.leftTurnAnimNormal;
        rightTurn = a.waypoints.rightTurnAnimNormal;
    } else if (a.previousState == State::alert) {
        from = alertStateBehaviour.get();
        leftTurn = a.waypoints.leftTurnAnimAlert;
        rightTurn = a.waypoints.rightTurnAnimAlert;
    }
    // After any other previous state the values already held stay in use, at first those from
    // onFirstFrame.
    if (!from) return;
    moveSpeed = from->moveSpeed;
    turnSpeed = from->turnSpeed;
    moveAnim = from->moveAnim;
}

void DistractedStateBehaviour::playReactionIdle() {
    // Without a normal behaviour, or one without idle clips, the agent stands in what plays.
    const NormalStateBehaviour* n = normalStateBehaviour.get();
    // The clip comes from the normal behaviour even when the alert state was interrupted.
    if (n && !n->idleAnim.empty()) ai->animManager.Play(n->idleAnim[0], checkAnimT, false);
}

void DistractedStateBehaviour::onFrame() {
    VigilAI* a = ai.get();
    if (!a) return;
    // With stayIdle set the agent neither turns nor walks; it looks around on the spot until
    // lookAround clears the flag.
    if (a->stayIdle) {
        lookAround();
        return;
    }
    takeSettingsOfPreviousState();
    const grit::Vec3 target = a->endDestination;
    const float dt = engine().time().deltaTime;
    if (!turnedToLocation) {
        reactTimer += dt;
        // With timeToReact 0.2 and frames of 0.1 s, the first frame idles (0.1) and the second
        // goes on to turn (0.2).
        if (reactTimer < timeToReact) {
            playReactionIdle();
            return;
        }
        // Repeated each frame until TurnTo returns true; reactTimer stays past its limit
        // meanwhile, so the idle does not come back.
        if (!a->TurnTo(target, leftTurn, rightTurn, kTurnAnimT, 0)) return;
        turnedToLocation = true;
        reactTimer = 0;
    }
    // Keeps counting during the walk and is cleared only on the way out, so the wait is not
    // entered again.
    waitTimer += dt;
    if (waitTimer < timeBeforeMovingToLocation) {
        playReactionIdle();
        return;
    }
    if (checkLocation) {
        // With no speed to borrow it looks around from where it stands rather than never
        // getting there.
        if (moveSpeed <= 0 ||
            a->MoveTo(target, moveSpeed, turnSpeed, moveAnim, kTurnAnimT, "front", 0)) {
            lookAround();
        } else {
            isIdle = false;
        }
    } else {
        turnedToLocation = false;
        waitTimer = 0;
        isIdle = true;
        // Copied here because this path returns before the shared copy at the end of onFrame.
        a->isIdle = isIdle;
        a->SetState(a->previousState);
        return;
    }
    a->isIdle = isIdle;
}

void DistractedStateBehaviour::lookAround() {
    VigilAI& a = *ai;
    // The flag is set only when playRandom returns an index of 0 or more, so a failed attempt is
    // repeated next frame.
    if (playAudioOnCheckLocation && !playedLocationAudio && a.voices())
        playedLocationAudio = behaviour_voice::playRandom(
                                  a, AudioScriptable::AudioType::DistractionCheckLocation) >= 0;
    a.animManager.Play(checkAnim, checkAnimT, false);
    isIdle = true;
    checkTimer += engine().time().deltaTime;
    if (checkTimer < timeToCheck) return;
    resetBehaviour();
    // resetBehaviour has just cleared the flag, but the agent still counts as idle while it hands
    // over.
    isIdle = true;
    a.stayIdle = false;
    a.SetState(a.previousState);
}

void DistractedStateBehaviour::resetBehaviour() {
    // The borrowed speeds and clips are left alone; only the progress of the current reaction is
    // dropped.
    checkTimer = reactTimer = waitTimer = 0;
    turnedToLocation = false;
    playedLocationAudio = false;
    isIdle = false;
}

}  // namespace game
