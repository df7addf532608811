#pragma once
// A shooting target that slides along its own x axis and turns back whenever something is
// within half a metre to either side.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class ShootTargetMovement : public grit::Component {
  public:
    /// Metres per second.
    float Speed = 0;
    /// Moving towards +x.
    bool rightmovement = false;

    void onFrame() override;

    static void reflect(grit::TypeBuilder<ShootTargetMovement>& t) {
        t.field("Speed", &ShootTargetMovement::Speed)
            .field("rightmovement", &ShootTargetMovement::rightmovement);
    }
};

}  // namespace game
