#pragma once
// The three reward balances as the daily rewards see them. Each lives only in the progress
// store and is read there at the moment of use: the coin balance is shared with the currency
// store, which writes "Coins" directly, so no copy taken earlier may answer.
namespace grit {
class Engine;
}

namespace game {

struct GameData {
    static int Metals(grit::Engine& engine);
    static void setMetals(grit::Engine& engine, int value);
    static int Coins(grit::Engine& engine);
    static void setCoins(grit::Engine& engine, int value);
    static int Gems(grit::Engine& engine);
    static void setGems(grit::Engine& engine, int value);
};

}  // namespace game
