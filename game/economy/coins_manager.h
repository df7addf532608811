#pragma once
// The three currencies, kept only in the progress store, and the first-launch grant.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

/// Currency kinds; each value's name is its store key.
enum class Treasurery : int32_t { Coins = 0, Energy = 1, Daimonds = 2 };

class CoinsManager : public grit::Component {
  public:
    static inline grit::Ref<CoinsManager> instance;
    /// Adding never takes energy above this.
    static constexpr int kEnergyCeiling = 40;

    /// Text widget showing the coin balance.
    grit::Ref<grit::SceneObject> coin_Text;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    // Store-only operations: no instance is needed. Sums are taken in 64 bits and clamped to
    // the 32-bit range.
    static void t_Add(grit::Engine& engine, int price, Treasurery type);
    static void t_Delete(grit::Engine& engine, int Price, Treasurery type);
    static int t_currentAmount(grit::Engine& engine, Treasurery type);

    static void reflect(grit::TypeBuilder<CoinsManager>& t) {
        t.field("coin_Text", &CoinsManager::coin_Text);
    }
};

/// The store key of a currency; null for a value outside the enumeration.
const char* treasureryKey(Treasurery type);

}  // namespace game
