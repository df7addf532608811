#pragma once
// An ammunition pick-up: the player walking into its trigger volume, armed, gets AmmoCount
// rounds for the weapon the box names (the box is then used up), or for whatever weapon is in
// the hands when the box names none (-1; such a box stays and gives again on every entry).
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class AmmoBox : public grit::Component {
  public:
    int AmmoCount = 32;
    /// The weapon's WeaponSwitchID; -1 = any weapon.
    int WeaponSwitchID = -1;

    void onTriggerEnter(grit::Collider& other) override;

    /// A box for one weapon that has been picked up (it disappears after this step).
    bool taken() const { return taken_; }

    static void reflect(grit::TypeBuilder<AmmoBox>& t);

  private:
    bool taken_ = false;
    bool warnedNoController_ = false;
    bool warnedBadId_ = false;
};

}  // namespace game
