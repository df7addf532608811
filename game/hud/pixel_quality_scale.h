#pragma once
// The render scale: frames are drawn at the screen size divided by `ResolutionQuality` and
// stretched to the screen. The screen size is recorded in the store on the first run
// ("screenresolutionWid", "screenresolutionHi") and the quality applied to it from then on.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class PixelQualityScale : public grit::Component {
  public:
    static constexpr const char* kWidthKey = "screenresolutionWid";
    static constexpr const char* kHeightKey = "screenresolutionHi";

    /// The screen size is divided by it; must be above 0.
    float ResolutionQuality = 1;
    /// Take the quality from the player's render-scale setting, at start and on every change.
    bool FollowSettings = false;

    void onFirstFrame() override;
    void onFrame() override;

    /// Requests the screen size recorded at start divided by the quality; a quality of 0 or
    /// less is refused with a warning and nothing changes. False when refused or no display.
    bool apply();
    int requestedWidth() const { return requestedW_; }
    int requestedHeight() const { return requestedH_; }

    static void reflect(grit::TypeBuilder<PixelQualityScale>& t);

  private:
    int start_current_resolution_w = 0;
    int start_current_resolution_h = 0;
    int requestedW_ = 0, requestedH_ = 0;
    uint32_t settingsVersion_ = 0;
};

}  // namespace game
