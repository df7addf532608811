/*
 * Supplies an obstacle's claim record on demand and measures obstacle heights for the log. For()
 * hands back an existing manager before adding one, so agents asking about the same obstacle see
 * the same occupiedBy.
 */
#include "game/ai/cover_manager.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/combat/receiver_lookup.h"

namespace game {

VigilAICoverManager& VigilAICoverManager::For(grit::SceneObject& obstacle) {
    if (VigilAICoverManager* m = obstacle.getComponent<VigilAICoverManager>()) return *m;
    return obstacle.addComponent<VigilAICoverManager>();
}

float coverHeightOf(const grit::Collider& c) {
    // Extents are half sizes: an extents.y of 0.6 gives a height of 1.2.
    return c.bounds().extents.y * 2;
}

void VigilAIGetCoverHeight::onEnabled() {
    // Looked up on every enable, replacing whatever the field held.
    collider = object().getComponent<grit::Collider>();
    if (const grit::Collider* c = collider.get()) {
        grit::log::info("The object with name " + object().name() +
                        " has a height of: " + combat_detail::numberText(coverHeightOf(*c)));
    } else {
        grit::log::info("The object with name " + object().name() + " has no collider.");
    }
}

}  // namespace game
