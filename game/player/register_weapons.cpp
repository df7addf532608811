/*
 * Adds the weapon and ammunition components to the caller's registry, under the strings by which
 * scene files name them.
 */
#include "game/player/register_weapons.h"

#include "engine/core/reflection.h"
#include "game/player/ammunition_box.h"
#include "game/player/weapon.h"

namespace game {

void registerWeaponTypes(grit::TypeRegistry& types) {
    types.add<WeaponAimRotationCenter>("WeaponAimRotationCenter");
    types.add<Weapon>("Weapon");
    types.add<AmmoBox>("AmmoBox");
}

}  // namespace game
