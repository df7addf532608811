/*
 * Adds five economy types to the given registry, each under a text name spelled like its class. A
 * further type needs its header included here and its own add line.
 */
#include "game/economy/register_economy.h"
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/economy/coins_manager.h"
#include "game/economy/daily_rewards.h"
#include "game/economy/gun_selection.h"
#include "game/economy/player_loadout.h"
#include "game/economy/turntable.h"

namespace game {

void registerEconomyTypes(grit::TypeRegistry& types) {
    types.add<CoinsManager>("CoinsManager");
    types.add<Gun_Selection>("Gun_Selection");
    types.add<PlayerLoadout>("PlayerLoadout");
    types.add<Turntable>("Turntable");
    types.add<DailyRewards>("DailyRewards");
}

}  // namespace game
