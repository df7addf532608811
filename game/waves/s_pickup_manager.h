#pragma once
// A wave enemy's drop: SpawnPickup() (bound to the enemy's death) leaves an ammunition box
// (6 %), a health pick-up (4 %) or nothing where the enemy stands.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class S_PickupManager : public grit::Component {
  public:
    enum class Drop : int { Nothing = 0, Ammunition = 1, Health = 2 };
    /// Draws at or below these give ammunition, then health.
    static constexpr float kAmmunitionChance = 0.06f;
    static constexpr float kHealthChance = 0.1f;
    /// The pick-up appears this far above the enemy's feet.
    static constexpr float kDropHeight = 0.3f;

    int scoreNeededForExtraBullet = 1500;
    int extraScoreNeededAfterEachPickup = 1500;
    /// Templates of the two pick-ups.
    std::string Health;
    std::string AmmoBox;

    /// Draws a number from 0 to 1 and drops what it gives.
    void SpawnPickup();
    /// What a draw of `v` drops.
    static Drop dropFor(float v);

    static void reflect(grit::TypeBuilder<S_PickupManager>& t);
};

}  // namespace game
