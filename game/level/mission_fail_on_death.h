#pragma once
// Fails the running mission once the player character has died: the death plays out for a moment,
// then the fail panel (restart or menu) comes up. Shown once per load.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class ThirdPersonController;

class MissionFailOnDeath : public grit::Component {
  public:
    /// Seconds of scaled time between the death and the panel (the death runs in slow motion).
    float delay = 0.6f;
    bool failed = false;

    void onFirstFrame() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<MissionFailOnDeath>& t) {
        t.field("delay", &MissionFailOnDeath::delay).field("failed", &MissionFailOnDeath::failed);
    }

  private:
    grit::Ref<ThirdPersonController> player_;
    float sinceDeath_ = 0;
};

}  // namespace game
