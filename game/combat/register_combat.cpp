#include "game/combat/register_combat.h"

#include "engine/core/reflection.h"
#include "game/combat/add_force_and_angular_velocity.h"
#include "game/combat/bullet.h"
#include "game/combat/destructible_object.h"

namespace game {

void registerCombatTypes(grit::TypeRegistry& types) {
    types.add<Bullet>("Bullet");
    types.add<DestructibleObject>("DestructibleObject");
    types.add<AddForceAndAngularVelocity>("AddForceAndAngularVelocity");
}

}  // namespace game
