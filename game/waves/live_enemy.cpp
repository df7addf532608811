/*
 * Adds the object to the game manager's live list unless it is already there, so repeated enabling
 * leaves one entry.
 */
#include "game/waves/live_enemy.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "game/flow/game_manager.h"

namespace game {

void LiveEnemy::onEnabled() {
    auto& list = GameManager::ensure(engine()).EnemiesAlive;
    if (std::find(list.begin(), list.end(), &object()) == list.end()) list.emplace_back(&object());
}

}  // namespace game
