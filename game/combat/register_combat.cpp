#include "game/combat/register_combat.h"

#include "engine/core/reflection.h"
#include "game/combat/bullet.h"

namespace game {

void registerCombatTypes(grit::TypeRegistry& types) {
    types.add<Bullet>("Bullet");
}

}  // namespace game
