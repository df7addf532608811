/*
 * Maps three balances to integer keys of the progress store. Nothing is held here, and a setter
 * replaces the whole number with the value given, so a caller adding a reward must read, sum and
 * write back itself.
 */
#include "game/economy/game_data.h"

#include "game/flow/progress/progress_store.h"

namespace game {

int GameData::Metals(grit::Engine& engine) {
    return ProgressStore::getInt(engine, keys::Metals);
}

void GameData::setMetals(grit::Engine& engine, int value) {
    ProgressStore::setInt(engine, keys::Metals, value);
}

int GameData::Coins(grit::Engine& engine) {
    return ProgressStore::getInt(engine, keys::Coins);
}

void GameData::setCoins(grit::Engine& engine, int value) {
    ProgressStore::setInt(engine, keys::Coins, value);
}

int GameData::Gems(grit::Engine& engine) {
    return ProgressStore::getInt(engine, keys::Gems);
}

void GameData::setGems(grit::Engine& engine, int value) {
    ProgressStore::setInt(engine, keys::Gems, value);
}

}  // namespace game
