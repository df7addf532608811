/*
 * Searches the target and its parents for a player controller first and an agent second; a target
 * with neither counts as alive.
 */
#include "game/ai/target_life.h"

#include "engine/core/engine.h"
#include "game/ai/vigil_ai.h"
#include "game/player/third_person_controller.h"

namespace game {

bool isDeadTarget(const grit::SceneObject& target) {
    if (const auto* p = target.getComponentInParent<ThirdPersonController>()) return p->IsDead;
    if (const auto* a = target.getComponentInParent<VigilAI>()) return a->isDead;
    return false;
}

}  // namespace game
