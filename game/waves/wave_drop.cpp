/*
 * Schedules the drop's removal on its first frame and, when goneOnArmedPlayer is set, removes it
 * early once a player with a weapon in use enters its trigger.
 */
#include "game/waves/wave_drop.h"

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/player/third_person_controller.h"

namespace game {

void WaveDrop::onFirstFrame() {
    if (lifetime > 0) engine().destroy(object(), lifetime);
}

void WaveDrop::onTriggerEnter(grit::Collider& other) {
    if (!goneOnArmedPlayer || !other.object().compareTag("Player")) return;
    const auto* player = other.object().getComponentInParent<ThirdPersonController>();
    if (player && player->IsArmed && player->WeaponInUse) engine().destroy(object());
}

}  // namespace game
