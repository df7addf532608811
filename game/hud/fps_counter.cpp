// The frame-rate counter: a repeating refresh of its text and colour.
#include "game/hud/fps_counter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "game/common/player_settings.h"

namespace game {

void FPSCounter::onFirstFrame() {
    // The negated comparison also catches NaN, and isfinite catches infinity.
    if (!(RefreshRate > 0) || !std::isfinite(RefreshRate)) {
        // A repeat every 0 s (or less) would run every frame for ever.
        grit::log::warning("FPSCounter on '" + object().path() + "': RefreshRate " +
                           std::to_string(RefreshRate) +
                           " is not above 0; the counter is shown once and not refreshed");
        UpdateFrameRateOnScreen();
        return;
    }
    // The method is named by string here and in reflect, so a rename has to change both.
    callRepeating("UpdateFrameRateOnScreen", 0, RefreshRate);
}

void FPSCounter::onFrame() {
    // Without ShowWithSetting the text's visibility is left as the scene set it.
    if (!ShowWithSetting) return;
    if (grit::Text* t = FPSText.get()) t->visible = PlayerSettings::of(engine()).showFrameRate();
}

// Uses unscaled time, so slow motion or a pause does not change the reading. A frame of 0.017 s
// gives 58.8, shown as 58.
int32_t FPSCounter::FrameRate() const {
    const double dt = engine().time().unscaledDeltaTime;
    // The cap keeps a tiny frame time from overflowing the integer cast.
    return dt > 0 ? static_cast<int32_t>(std::min(1.0 / dt, 1e6)) : 0;
}

void FPSCounter::UpdateFrameRateOnScreen() {
    grit::Text* t = FPSText.get();
    if (!t) return;
    const int32_t fps = FrameRate();
    t->text = std::to_string(fps) + "FPS";
    // 30 frames a second gives k = 0.5, an even mix of red and green; above 60 it stays green.
    const float k = grit::clamp01(static_cast<float>(fps) / 60.0f);
    t->color = {1 - k, k, 0, 1};
}

void FPSCounter::reflect(grit::TypeBuilder<FPSCounter>& t) {
    t.field("FPSText", &FPSCounter::FPSText)
        .field("RefreshRate", &FPSCounter::RefreshRate)
        .field("ShowWithSetting", &FPSCounter::ShowWithSetting)
        .method("UpdateFrameRateOnScreen", &FPSCounter::UpdateFrameRateOnScreen);
}

}  // namespace game
