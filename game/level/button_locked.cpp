/*
 * Counts a bullet on the scene's Quest_Enemy and then schedules this object's destruction. The
 * count needs a Quest_Enemy; without one a warning is logged and the lock still goes.
 */
#include "game/level/button_locked.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ai/quest_enemy.h"
#include "game/level/volume_entrant.h"

namespace game {

void ButtonLocked::onTriggerEnter(grit::Collider& other) {
    if (!entrantTagged(other, "Bullet")) return;
    if (Quest_Enemy* quest = Quest_Enemy::Instance.get())
        ++quest->StreetEnemy;
    else
        grit::log::warning(object().name() + " was shot, but the scene has no Quest_Enemy");
    grit::log::info("Generate Message When bullet is trigger");
    engine().destroy(object(), 1);
}

}  // namespace game
