#pragma once
// The distracted state: stand a moment, turn to the noise, wait, walk over and look around,
// then go back to the state the agent was in. Speeds and clips come from the normal or the
// alert behaviour, whichever state the noise interrupted.
#include <string>

#include "game/ai/behaviours/ai_state_behaviour.h"

namespace game {

class NormalStateBehaviour;
class AlertStateBehaviour;

class DistractedStateBehaviour : public AIStateBehaviour {
  public:
    /// Standing time before turning to the noise.
    float timeToReact = 0.2f;
    /// Walk to the noise and look around; otherwise turn, wait and go back.
    bool checkLocation = true;
    /// Standing time after turning, before walking.
    float timeBeforeMovingToLocation = 1;
    /// Animation state played while looking around at the spot.
    std::string checkAnim;
    /// Cross-fade time of checkAnim and of the reaction idle.
    float checkAnimT = 0.25f;
    /// Time spent looking around.
    float timeToCheck = 5;
    /// Play a clip of the agent's check-location set at the spot.
    bool playAudioOnCheckLocation = false;
    /// Speeds and clips when the noise interrupted the normal state; found on the character.
    grit::Ref<NormalStateBehaviour> normalStateBehaviour;
    /// Likewise for the alert state.
    grit::Ref<AlertStateBehaviour> alertStateBehaviour;

    Slot slot() const override { return Slot::Distracted; }
    void onFirstFrame() override;
    void onFrame() override;

    /// Whether the agent has turned to the noise.
    bool turned() const { return turnedToLocation; }
    /// Whether the agent stands looking around (or waits to return).
    bool idling() const { return isIdle; }

    static void reflect(grit::TypeBuilder<DistractedStateBehaviour>& t);

  protected:
    void resetBehaviour() override;

  private:
    void takeSettingsOfPreviousState();
    void lookAround();
    void playReactionIdle();

    float checkTimer = 0, reactTimer = 0, waitTimer = 0;
    float moveSpeed = 0, turnSpeed = 0;
    bool turnedToLocation = false;
    bool playedLocationAudio = false;
    bool isIdle = false;
    std::string moveAnim, leftTurn, rightTurn;
};

}  // namespace game
