#pragma once
// The hit state: play the hit reaction (not more often than the gap allows), stay while hits
// keep coming, then turn on the hitter or look round.
#include <string>

#include "game/ai/behaviours/ai_state_behaviour.h"

namespace game {

class HitStateBehaviour : public AIStateBehaviour {
  public:
    std::string hitAnim;
    float hitAnimT = 0.2f;
    /// Seconds the state lasts after the last hit.
    float hitDuration = 0;
    /// Minimum seconds between two restarts of the hit animation; never more than
    /// `hitDuration`, which it is held to.
    float hitAnimGap = 0.3f;
    /// A hit gives up the attack slot.
    bool cancelAttackOnHit = false;
    /// Play a hit clip once per entry into the state.
    bool playAudio = false;

    Slot slot() const override { return Slot::Hit; }
    void onFrame() override;
    void FinishHitState();
    void PlayAudio();

    static void reflect(grit::TypeBuilder<HitStateBehaviour>& t);

  protected:
    void resetBehaviour() override;

    float _duration = 0;
    float _gapTimer = 0;
    bool playedAudio = false;
};

}  // namespace game
