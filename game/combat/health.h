#pragma once
// A plain health store on an enemy agent; the melee damage receiver finds and lowers it.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class Health : public grit::Component {
  public:
    float maxHealth = 50;
    /// Full before the first frame.
    float currentHealth = 0;

    void onFirstFrame() override { currentHealth = maxHealth; }

    static void reflect(grit::TypeBuilder<Health>& t) {
        t.field("maxHealth", &Health::maxHealth).field("currentHealth", &Health::currentHealth);
    }
};

}  // namespace game
