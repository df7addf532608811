#pragma once
// The surprised state: turn to where the target was first seen, play the surprise for a while,
// then attack.
#include <string>

#include "game/ai/behaviours/ai_state_behaviour.h"

namespace game {

class SurprisedStateBehaviour : public AIStateBehaviour {
  public:
    std::string anim;
    float animT = 0.25f;
    /// Seconds of surprise once turned.
    float duration = 0;
    /// Play a surprised clip once.
    bool playAudio = false;

    /// Turning speed toward the target.
    static constexpr float kTurnSpeed = 20;

    Slot slot() const override { return Slot::Surprised; }
    void onFrame() override;
    void Reset();
    bool turned() const { return turningDone; }

    static void reflect(grit::TypeBuilder<SurprisedStateBehaviour>& t);

  protected:
    void resetBehaviour() override { Reset(); }

    float _duration = 0;
    bool playedAudio = false;
    bool turningDone = false;
};

}  // namespace game
