/*
 * Adds to, takes from and reads currency balances that live in the progress store, with no copy
 * held in memory. Each operation turns the currency into its store key, reads the balance,
 * computes in 64 bits and writes the clamped result back. The component itself only pays the
 * first-launch grant, guarded by the "Start" entry, and shows the coin balance, which it reads
 * afresh each frame, so changes made elsewhere appear without a notification.
 */
#include "game/economy/coins_manager.h"

#include <algorithm>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/widgets.h"
#include "game/flow/progress/progress_store.h"

namespace game {

namespace {

// Saturates instead of wrapping: 2147483647 + 1 is stored as 2147483647.
int clampToInt(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Null tells the caller to leave the store untouched.
const char* keyOrWarn(Treasurery type) {
    const char* key = treasureryKey(type);
    if (!key) grit::log::warning("Unknown currency " + std::to_string(static_cast<int32_t>(type)));
    return key;
}

}  // namespace

const char* treasureryKey(Treasurery type) {
    switch (type) {
        case Treasurery::Coins:
            return keys::Coins;
        case Treasurery::Energy:
            return keys::Energy;
        case Treasurery::Daimonds:
            return keys::Daimonds;
    }
    // Reached only by a number cast to the enumeration that names no currency.
    return nullptr;
}

void CoinsManager::onCreated() {
    // A live store stays in the slot; this one still shows its text and checks the grant.
    if (!instance) instance = this;
}

void CoinsManager::onFirstFrame() {
    if (ProgressStore::getInt(engine(), keys::Start) != 0) return;
    // One transaction: a crash part-way must not leave the grant paid with "Start" still 0,
    // which would pay it again at the next launch.
    grit::KeyValueStore::Batch grant(ProgressStore::of(engine()));
    // The grant goes through t_Add, so it is added to whatever the store holds; energy starting
    // from 0 lands exactly on its ceiling.
    t_Add(engine(), 40, Treasurery::Energy);
    t_Add(engine(), 100, Treasurery::Daimonds);
    t_Add(engine(), 500, Treasurery::Coins);
    ProgressStore::setInt(engine(), keys::Start, 1);
}

void CoinsManager::onFrame() {
    widgets::setText(coin_Text, std::to_string(t_currentAmount(engine(), Treasurery::Coins)));
}

void CoinsManager::t_Add(grit::Engine& engine, int price, Treasurery type) {
    const char* key = keyOrWarn(type);
    if (!key) return;
    const int64_t balance = ProgressStore::getInt(engine, key);
    grit::log::info("Coin");
    int64_t next = balance + price;
    // Only energy is capped: 30 + 20 is stored as 40, while the same sum in coins stays 50.
    if (type == Treasurery::Energy && next > kEnergyCeiling) next = kEnergyCeiling;
    ProgressStore::setInt(engine, key, clampToInt(next));
}

void CoinsManager::t_Delete(grit::Engine& engine, int Price, Treasurery type) {
    const char* key = keyOrWarn(type);
    if (!key) return;
    const int64_t balance = ProgressStore::getInt(engine, key);
    ProgressStore::setInt(engine, key, clampToInt(balance - Price));
}

int CoinsManager::t_currentAmount(grit::Engine& engine, Treasurery type) {
    const char* key = treasureryKey(type);
    // An unknown currency reads as 0, without the warning that the writing operations log.
    return key ? ProgressStore::getInt(engine, key) : 0;
}

}  // namespace game
