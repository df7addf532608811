#pragma once
// An enemy's blow on the player, raised by its attack animation or attack event: takes 2 health
// and lets the player's animation show the hurt until the blow is over.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class ThirdPersonController;

class FlagAttack : public grit::Component {
  public:
    static constexpr float kDamage = 2;

    bool attacking = false;

    void onFirstFrame() override;

    void Attacking();
    void StopAttack();

    static void reflect(grit::TypeBuilder<FlagAttack>& t) {
        t.field("attacking", &FlagAttack::attacking)
            .method("Attacking", &FlagAttack::Attacking)
            .method("StopAttack", &FlagAttack::StopAttack);
    }

  private:
    void setDamaged(bool on);
    grit::Ref<ThirdPersonController> player;
};

}  // namespace game
