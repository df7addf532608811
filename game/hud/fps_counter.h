#pragma once
// The frame rate as coloured text ("58FPS"), red at 0 and green from 60 frames a second,
// refreshed every `RefreshRate` seconds.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"

namespace game {

class FPSCounter : public grit::Component {
  public:
    grit::Ref<grit::Text> FPSText;
    /// Seconds between updates; must be above 0.
    float RefreshRate = 0.5f;
    /// The text shows only while the player's settings ask for the counter.
    bool ShowWithSetting = false;

    void onFirstFrame() override;
    void onFrame() override;

    /// 1 / the real frame time, truncated; 0 before any time has passed.
    int32_t FrameRate() const;
    void UpdateFrameRateOnScreen();

    static void reflect(grit::TypeBuilder<FPSCounter>& t);
};

}  // namespace game
