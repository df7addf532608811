#pragma once
// Lowers the player's health by 2 whenever a scene or animation event calls Attacking(), and
// turns the two health-bar images yellow at 50 or less and red at 20 or less.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace grit {
class Image;
}

namespace game {

class ThirdPersonController;

class DemagePlayerEvent : public grit::Component {
  public:
    static constexpr float kDamage = 2;

    grit::Ref<grit::Image> HealthBar;
    grit::Ref<grit::Image> FillBar;

    void onFirstFrame() override;

    void Attacking();

    static void reflect(grit::TypeBuilder<DemagePlayerEvent>& t);

  private:
    grit::Ref<ThirdPersonController> player;
    bool isDetecting = false;
};

}  // namespace game
