#pragma once
// Every key of the persistent progress store, and the game's way to reach the store.
#include <string>

#include "engine/platform/kv_store.h"

namespace grit {
class Engine;
}

namespace game {

namespace keys {
/// Index, from 0, of the level played next.
inline constexpr const char* Levels = "Levels";
/// Coin balance: every coin income goes here.
inline constexpr const char* Coins = "Coins";
/// Energy; adding never raises it above 40.
inline constexpr const char* Energy = "Energy";
/// Diamond balance.
inline constexpr const char* Daimonds = "Daimonds";
/// First-launch flag: 0 until the starting grant was paid.
inline constexpr const char* Start = "Start";
inline constexpr const char* Metals = "Metals";
inline constexpr const char* Gems = "Gems";
/// Old balance key of the gun shop. Declared so nobody reuses it; the shop reads "Coins".
inline constexpr const char* Coin = "Coin";
/// Index of the gun last shown or chosen in the shop.
inline constexpr const char* Selected = "Selected";
inline constexpr const char* NextRewardIndex = "Next_Reward_Index";
inline constexpr const char* RewardClaimDatetime = "Reward_Claim_Datetime";
inline constexpr const char* ScreenResolutionWidth = "screenresolutionWid";
inline constexpr const char* ScreenResolutionHeight = "screenresolutionHi";
/// Highest wave number reached in the wave mode (0: never played).
inline constexpr const char* BestWave = "BestWave";
/// Ownership of gun `index`: "Gun0", "Gun1", ... (1 owned, 0 or absent not owned).
std::string gun(int index);
}  // namespace keys

/// The engine's key-value store as the game uses it. Without a store service (a test or tool
/// that set none up) one error is logged and an in-memory store serves for the run.
class ProgressStore {
  public:
    static grit::KeyValueStore& of(grit::Engine& engine);
    static int getInt(grit::Engine& engine, const std::string& key) {
        return of(engine).getInt(key);
    }
    static void setInt(grit::Engine& engine, const std::string& key, int value) {
        of(engine).setInt(key, value);
    }
};

}  // namespace game
