#pragma once
// The alert state: the patrol with the alert state's clips, and optionally a return to the
// normal state after a while without news.
#include <string>

#include "game/ai/behaviours/patrol_behaviour.h"

namespace game {

class AlertStateBehaviour : public PatrolBehaviour {
  public:
    /// Go back to normal after `timeToReturnNormal` seconds in alert.
    bool returnToNormal = false;
    float timeToReturnNormal = 0;
    /// How long the return animation plays before the state changes.
    float returningDuration = 0;
    std::string returningAnim;
    float returningAnimT = 0.25f;
    /// Play a returning-to-normal clip as the return starts.
    bool playAudioOnReturn = false;

    Slot slot() const override { return Slot::Alert; }
    void ResetReturnToNormal();
    /// Whether the return to normal is under way.
    bool returning() const { return isReturningToNormal; }

    static void reflect(grit::TypeBuilder<AlertStateBehaviour>& t);

  protected:
    AudioScriptable::AudioType voiceType() const override {
        return AudioScriptable::AudioType::AlertState;
    }
    void afterMove() override;
    bool holdingStill() const override { return isIdle || isReturningToNormal; }
    void resetBehaviour() override;

    bool isReturningToNormal = false;
    float returnToNormalTimer = 0;

  private:
    grit::Sequence ReturnToNormal();
};

}  // namespace game
