/*
 * Enters the attack state behaviour in the type registry under its class name.
 */
#include "engine/core/reflection.h"
#include "game/ai/behaviours/attack_state_behaviour.h"
#include "game/ai/behaviours/register_behaviours.h"

namespace game {

void registerAttackBehaviour(grit::TypeRegistry& types) {
    types.add<AttackStateBehaviour>("AttackStateBehaviour");
}

}  // namespace game
