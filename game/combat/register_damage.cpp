/*
 * Registers the health store, the damage receivers and the components beside them with the type
 * registry.
 */
#include "game/combat/register_damage.h"

#include "engine/core/reflection.h"
#include "game/combat/agent_gun.h"
#include "game/combat/ai_health.h"
#include "game/combat/attack_integration.h"
#include "game/combat/damageable_ai.h"
#include "game/combat/demage_enemy.h"
#include "game/combat/demage_player_event.h"
#include "game/combat/health.h"
#include "game/combat/player_damage_receiver.h"

namespace game {

// The template argument picks the class and the string its registered name. The compiler does not
// compare the two, so a look-up has to use the spelling given here.
void registerDamageTypes(grit::TypeRegistry& types) {
    types.add<Health>("Health");
    types.add<DamageableAI>("DamageableAI");
    types.add<AI_Health>("AI_Health");
    types.add<DemageEnemy>("DemageEnemy");
    types.add<DemagePlayerEvent>("DemagePlayerEvent");
    types.add<AttackIntegration>("AttackIntegration");
    types.add<AgentGun>("AgentGun");
    types.add<PlayerDamageReceiver>("PlayerDamageReceiver");
}

}  // namespace game
