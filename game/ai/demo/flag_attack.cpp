/*
 * Takes a fixed amount from the player's health on each Attacking() call and holds an animator
 * flag on until StopAttack(). The player is searched for once, at the first frame; without one,
 * only the attacking flag changes.
 */
#include "game/ai/demo/flag_attack.h"

#include <string>
#include "engine/anim/animator.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/player/third_person_controller.h"

namespace game {

void FlagAttack::onFirstFrame() {
    player = engine().findFirst<ThirdPersonController>();
}

void FlagAttack::Attacking() {
    attacking = true;
    if (ThirdPersonController* p = player.get()) {
        p->Health -= kDamage;
        grit::log::debug("Blow on the player from \"" + object().name() + "\": health " +
                         std::to_string(p->Health));
        setDamaged(true);
    }
}

void FlagAttack::StopAttack() {
    attacking = false;
    setDamaged(false);
}

void FlagAttack::setDamaged(bool on) {
    ThirdPersonController* p = player.get();
    if (!p) return;
    // The parameter is addressed by name, so this exact spelling must match the player's animator.
    if (grit::Animator* a = p->anim.get()) a->setBool("IsDemaged", on);
}

}  // namespace game
