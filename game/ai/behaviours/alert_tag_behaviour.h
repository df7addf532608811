#pragma once
// The reaction to an alert-tagged object: optionally call the agents around, walk to where the
// object was seen, play a look-round for a while, then go on alert.
#include <cstdint>
#include <string>

#include "game/ai/behaviours/ai_state_behaviour.h"

namespace game {

class AlertStateBehaviour;

class AlertTagBehaviour : public AIStateBehaviour {
  public:
    /// Walk to the alert object's position first.
    bool checkLocation = false;
    std::string finishedAnim;
    /// Seconds the finishing animation plays before the agent goes on alert.
    float finishedDuration = 2;
    float animT = 0.25f;
    bool playAudio = false;
    /// Which alert-tag clip plays.
    int audioIndex = 0;
    /// Put the agents within `callRange` on alert, heading for the object.
    bool callOtherAgents = false;
    float callRange = 10;
    bool showCallRange = false;
    uint32_t otherAgentsLayers = 0;

    /// Colliders looked at by one call.
    static constexpr int kCallBuffer = 20;

    Slot slot() const override { return Slot::AlertTag; }
    void onFirstFrame() override;
    void onFrame() override;
    void PlayAudio();
    void CallAgents();
    void DurationTimer();

    static void reflect(grit::TypeBuilder<AlertTagBehaviour>& t);

  protected:
    void resetBehaviour() override;

    grit::Ref<AlertStateBehaviour> alertStateBehaviour;
    bool audioPlayed = false;
    bool calledAgents = false;
    float _durationTimer = 0;

  private:
    bool reportedMissingAlert_ = false;
};

}  // namespace game
