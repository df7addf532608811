/*
 * Adds rounds to the weapon in the player's hands when a collider tagged Player enters. A row of
 * early returns comes before the gift, and each leaves the box unused for a later entry. Wrong
 * setups are logged once per box and kind, not on every entry.
 */
#include "game/player/ammunition_box.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "game/player/third_person_controller.h"
#include "game/player/weapon.h"

namespace game {

void AmmoBox::onTriggerEnter(grit::Collider& other) {
    // Several of the player's colliders may enter in one step; the first one takes the box.
    if (taken_) return;
    grit::SceneObject& who = other.object();
    if (!who.compareTag("Player")) return;
    ThirdPersonController* player = who.getComponentInParent<ThirdPersonController>();
    if (!player) {
        if (!warnedNoController_) {
            warnedNoController_ = true;
            grit::log::warning("Ammunition box '" + object().name() + "': collider '" + who.name() +
                               "' is tagged Player but has no player controller");
        }
        return;
    }
    Weapon* weapon = player->WeaponInUse.get();
    if (!player->IsArmed || !weapon) return;
    // A weapon id of -1 must not get past here: it would equal the -1 of a box for any weapon and
    // use that box up.
    if (weapon->WeaponSwitchID < 0 || WeaponSwitchID < -1) {
        if (!warnedBadId_) {
            warnedBadId_ = true;
            grit::log::warning("Ammunition box '" + object().name() + "': weapon switch id " +
                               std::to_string(weapon->WeaponSwitchID) + " / box id " +
                               std::to_string(WeaponSwitchID) + " is not a weapon index");
        }
        return;
    }
    if (weapon->WeaponSwitchID == WeaponSwitchID) {
        // A box with id 2 and 32 rounds takes a weapon with id 2 from 10 bullets to 42.
        weapon->TotalBullets += AmmoCount;
        taken_ = true;
        engine().destroy(object());
    } else if (WeaponSwitchID == -1) {
        weapon->TotalBullets += AmmoCount;
    }
}

void AmmoBox::reflect(grit::TypeBuilder<AmmoBox>& t) {
    t.field("AmmoCount", &AmmoBox::AmmoCount).field("WeaponSwitchID", &AmmoBox::WeaponSwitchID);
}

}  // namespace game
