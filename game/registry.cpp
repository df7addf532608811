/*
 * Fills the engine's type registry by passing it to the register function of each game area in
 * turn, and last to the engine's own service types. Nothing is stored here, so a new component in
 * an existing area belongs in that area's function, and a new area needs its call added to this
 * list.
 */
#include "game/registry.h"

#include "engine/core/reflection.h"
#include "engine/services/melee_agent.h"
#include "game/ads/register_ads.h"
#include "game/ai/attack_slots.h"
#include "game/ai/register_ai.h"
#include "game/combat/register_combat.h"
#include "game/combat/register_damage.h"
#include "game/content/register_content.h"
#include "game/economy/register_economy.h"
#include "game/flow/register_flow.h"
#include "game/hud/register_hud.h"
#include "game/level/register_level.h"
#include "game/player/register_player.h"
#include "game/player/register_weapons.h"
#include "game/vehicles/register_vehicles.h"
#include "game/waves/register_waves.h"

namespace game {

void registerGameTypes(grit::TypeRegistry& types) {
    registerFlowTypes(types);
    registerEconomyTypes(types);
    registerAdsTypes(types);
    registerPlayerTypes(types);
    registerWeaponTypes(types);
    registerCombatTypes(types);
    registerAiTypes(types);
    // Added here directly, not through an area's function; the string is the name it is registered
    // under.
    types.add<VigilAIEnemyManager>("VigilAIEnemyManager");
    registerDamageTypes(types);
    registerLevelTypes(types);
    registerHudTypes(types);
    registerVehicleTypes(types);
    registerContentTypes(types);
    registerWaveTypes(types);
    // The melee agent package the damage receivers drive.
    grit::registerServiceTypes(types);
}

}  // namespace game
