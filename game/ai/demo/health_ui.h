#pragma once
// A label showing an agent's plain health value.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"
#include "game/combat/health.h"

namespace game {

class HealthUI : public grit::Component {
  public:
    grit::Ref<grit::Text> healthText;
    grit::Ref<Health> vigilHealth;

    void onFrame() override;

    static void reflect(grit::TypeBuilder<HealthUI>& t) {
        t.field("healthText", &HealthUI::healthText).field("vigilHealth", &HealthUI::vigilHealth);
    }
};

}  // namespace game
