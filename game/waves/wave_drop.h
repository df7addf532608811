#pragma once
// A pick-up dropped by a wave enemy: it lies for `lifetime` seconds and is gone then. An
// ammunition drop (`goneOnArmedPlayer`) also goes once an armed player has walked into it, after
// its box has handed over the rounds, so one drop gives once.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class WaveDrop : public grit::Component {
  public:
    /// Seconds of scaled time before the drop is gone; 0 keeps it.
    float lifetime = 20;
    bool goneOnArmedPlayer = false;

    void onFirstFrame() override;
    void onTriggerEnter(grit::Collider& other) override;

    static void reflect(grit::TypeBuilder<WaveDrop>& t) {
        t.field("lifetime", &WaveDrop::lifetime)
            .field("goneOnArmedPlayer", &WaveDrop::goneOnArmedPlayer);
    }
};

}  // namespace game
