#pragma once
// Turns its object about the world's up axis at a steady rate: the gun shop's display stand.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class Turntable : public grit::Component {
  public:
    /// Degrees per second; negative turns the other way.
    float degreesPerSecond = 30;
    /// Turn on unscaled time, so the stand keeps turning while the game is paused.
    bool unscaled = true;

    void onFrame() override;

    static void reflect(grit::TypeBuilder<Turntable>& t) {
        t.field("degreesPerSecond", &Turntable::degreesPerSecond)
            .field("unscaled", &Turntable::unscaled);
    }
};

}  // namespace game
