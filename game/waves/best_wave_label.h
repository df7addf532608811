#pragma once
// The menu's "BEST WAVE n" beside the wave mode button, from the store; empty until a wave run
// has started one.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class BestWaveLabel : public grit::Component {
  public:
    void onFirstFrame() override;

    static void reflect(grit::TypeBuilder<BestWaveLabel>&) {}
};

}  // namespace game
