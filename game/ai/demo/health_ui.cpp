/*
 * Rewrites the label from the referenced health on each frame, and leaves the text alone while
 * either reference is empty.
 */
#include "game/ai/demo/health_ui.h"

#include "engine/ui/text.h"
#include "game/combat/health.h"
#include "game/combat/receiver_lookup.h"

namespace game {

void HealthUI::onFrame() {
    grit::Text* t = healthText.get();
    const Health* h = vigilHealth.get();
    if (t && h) t->text = "Health: " + combat_detail::numberText(h->currentHealth);
}

}  // namespace game
