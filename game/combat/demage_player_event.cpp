/*
 * Takes a fixed amount from the player's health on each Attacking call, then recolours the bar
 * images by what is left. The player is looked up once, on the first frame; without one a call
 * does nothing.
 */
#include "game/combat/demage_player_event.h"

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "game/player/third_person_controller.h"

namespace game {

void DemagePlayerEvent::reflect(grit::TypeBuilder<DemagePlayerEvent>& t) {
    t.field("HealthBar", &DemagePlayerEvent::HealthBar)
        .field("FillBar", &DemagePlayerEvent::FillBar)
        .method("Attacking", &DemagePlayerEvent::Attacking);
}

void DemagePlayerEvent::onFirstFrame() {
    isDetecting = false;
    player = engine().findFirst<ThirdPersonController>();
}

void DemagePlayerEvent::Attacking() {
    ThirdPersonController* p = player.get();
    if (!p) return;
    p->Health -= kDamage;
    auto paint = [this](grit::Color c) {
        if (grit::Image* i = FillBar.get()) i->color = c;
        if (grit::Image* i = HealthBar.get()) i->color = c;
    };
    // The colours never go back.
    if (p->Health <= 50) paint({1, 0.92156863f, 0.015686275f, 1});
    // Must follow the yellow test: at 20 both conditions hold, and the last colour painted stays.
    if (p->Health <= 20) paint({1, 0, 0, 1});
}

}  // namespace game
