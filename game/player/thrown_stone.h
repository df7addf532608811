#pragma once
// A stone the player threw: where it first lands it makes a noise that draws the guards within
// earshot (walls do not stop it), tells the player how many turned to it, and is cleared away a few seconds later.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class ThrownStone : public grit::Component {
  public:
    static constexpr double kLifetime = 6;

    /// Reach of the noise in metres.
    float noiseRadius = 12;
    /// Layers searched for guards.
    uint32_t agentLayers = 1u << 9;

    void onFirstFrame() override;
    void onCollisionEnter(const grit::Collision& c) override;
    /// Makes the noise where the stone is (once); returns how many guards turned to it.
    int Land();
    bool landed() const { return landed_; }

    static void reflect(grit::TypeBuilder<ThrownStone>& t) {
        t.field("noiseRadius", &ThrownStone::noiseRadius)
            .field("agentLayers", &ThrownStone::agentLayers);
    }

  private:
    bool landed_ = false;
};

}  // namespace game
