#pragma once
// Bare-handed, the interact button throws a stone where the camera looks (when there is
// nothing to pick up or get into): its noise draws guards away, so they can be passed unseen.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class ThirdPersonController;

class StoneThrow : public grit::Component {
  public:
    /// Speed along the camera's view, and upward (m/s).
    float throwSpeed = 12;
    float liftSpeed = 3.5f;
    /// Seconds between two throws.
    float cooldown = 1;
    /// Reach of each stone's noise in metres.
    float noiseRadius = 12;

    void onFirstFrame() override;
    void onFrame() override;
    /// Throws a stone now if the character can (bare hands, on foot, alive); false otherwise.
    bool Throw();
    int thrown() const { return thrown_; }

    static void reflect(grit::TypeBuilder<StoneThrow>& t) {
        t.field("throwSpeed", &StoneThrow::throwSpeed)
            .field("liftSpeed", &StoneThrow::liftSpeed)
            .field("cooldown", &StoneThrow::cooldown)
            .field("noiseRadius", &StoneThrow::noiseRadius);
    }

  private:
    bool canThrow() const;
    grit::Ref<ThirdPersonController> player;
    double lastThrow_ = -1e9;
    int thrown_ = 0;
};

}  // namespace game
