#include "game/waves/health_pickup.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/player/third_person_controller.h"

namespace game {

void HealthPickup::onTriggerEnter(grit::Collider& other) {
    // Several of the player's colliders may enter in one step; the first one takes it.
    if (taken_ || !other.object().compareTag("Player")) return;
    auto* player = other.object().getComponentInParent<ThirdPersonController>();
    if (!player || player->IsDead || player->Health >= maxHealth) return;
    player->Health = std::min(maxHealth, player->Health + amount);
    taken_ = true;
    grit::log::info("Health picked up: " + std::to_string(static_cast<int>(player->Health)));
    engine().destroy(object());
}

}  // namespace game
