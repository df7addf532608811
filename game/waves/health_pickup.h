#pragma once
// A health pick-up: the living player walking into its trigger volume gets `amount` health, up to
// `maxHealth`, and the pick-up is gone. A player already at full health leaves it lying.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class HealthPickup : public grit::Component {
  public:
    float amount = 25;
    float maxHealth = 100;

    void onTriggerEnter(grit::Collider& other) override;

    bool taken() const { return taken_; }

    static void reflect(grit::TypeBuilder<HealthPickup>& t) {
        t.field("amount", &HealthPickup::amount).field("maxHealth", &HealthPickup::maxHealth);
    }

  private:
    bool taken_ = false;
};

}  // namespace game
