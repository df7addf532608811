#pragma once
// Scene calls made once, when the wave mode's given wave starts (the helicopter at wave 3).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/services/named_call.h"

namespace game {

class S_WaveManager;

class WaveEvent : public grit::Component {
  public:
    /// Number of the wave whose start raises the calls.
    int wave = 1;
    /// The manager watched; the scene's first when empty.
    grit::Ref<S_WaveManager> waves;
    std::vector<grit::NamedCall> onWaveStart;

    void onFrame() override;
    bool raised() const { return raised_; }

    static void reflect(grit::TypeBuilder<WaveEvent>& t) {
        t.field("wave", &WaveEvent::wave)
            .field("waves", &WaveEvent::waves)
            .field("onWaveStart", &WaveEvent::onWaveStart);
    }

  private:
    bool raised_ = false;
};

}  // namespace game
