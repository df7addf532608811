/*
 * Applies a blow to the player by distance alone, measured at the moment TarnAttackEvent is
 * called. The player is looked up once, on the first frame; without one nothing happens.
 * isDetecting affects the log, not the damage.
 */
#include "game/combat/attack_integration.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/combat/receiver_lookup.h"
#include "game/player/third_person_controller.h"

namespace game {

void AttackIntegration::onFirstFrame() {
    isDetecting = false;
    ThirdPersonController* p = engine().findFirst<ThirdPersonController>();
    player = p ? &p->object() : nullptr;
}

void AttackIntegration::onFrame() {
    // While the player stays in reach the flag flips each frame, so "detected" is logged every
    // second frame.
    if (isDetecting) {
        isDetecting = false;
        return;
    }
    grit::SceneObject* p = player.get();
    if (p && combat_detail::distanceBetween(*p, object()) <= kReach) {
        grit::log::info("detected");
        isDetecting = true;
    }
}

void AttackIntegration::TarnAttackEvent() {
    grit::SceneObject* p = player.get();
    if (!p) return;
    grit::log::info("Damaging:: " + p->name());
    if (combat_detail::distanceBetween(*p, object()) >= kReach) return;
    if (ThirdPersonController* c = p->getComponent<ThirdPersonController>())
        c->Health -= static_cast<float>(demage);
}

}  // namespace game
