// The render scale over the recorded screen size.
#include "game/hud/pixel_quality_scale.h"

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/display.h"
#include "engine/platform/kv_store.h"
#include "game/common/player_settings.h"

namespace game {

void PixelQualityScale::onFirstFrame() {
    grit::KeyValueStore* store = engine().service<grit::KeyValueStore>();
    const grit::Display* display = engine().service<grit::Display>();
    // A size stored by an earlier run wins over the display's present one, which may already be
    // scaled by `apply`. Both keys must exist, or the size is read and stored afresh.
    if (store && store->hasKey(kWidthKey) && store->hasKey(kHeightKey)) {
        start_current_resolution_w = store->getInt(kWidthKey);
        start_current_resolution_h = store->getInt(kHeightKey);
    } else if (display) {
        start_current_resolution_w = display->width();
        start_current_resolution_h = display->height();
        if (store) {
            store->setInt(kWidthKey, start_current_resolution_w);
            store->setInt(kHeightKey, start_current_resolution_h);
        }
    }
    if (FollowSettings) {
        const PlayerSettings& s = PlayerSettings::of(engine());
        // Noted before `apply` runs, so the first `onFrame` does not take the same settings for a
        // change.
        settingsVersion_ = s.version();
        ResolutionQuality = s.resolutionQuality();
    }
    apply();
}

void PixelQualityScale::onFrame() {
    if (!FollowSettings) return;
    const PlayerSettings& s = PlayerSettings::of(engine());
    if (s.version() == settingsVersion_) return;
    settingsVersion_ = s.version();
    // The version moves for other settings too, so the quality is compared before a new resolution
    // is requested.
    if (s.resolutionQuality() == ResolutionQuality) return;
    ResolutionQuality = s.resolutionQuality();
    apply();
}

bool PixelQualityScale::apply() {
    // Written as a negated test so that NaN fails it as well; infinity is caught by the second
    // check.
    if (!(ResolutionQuality > 0) || !std::isfinite(ResolutionQuality)) {
        grit::log::warning("PixelQualityScale on '" + object().path() + "': ResolutionQuality " +
                           std::to_string(ResolutionQuality) +
                           " is not above 0; the resolution is left as it is");
        return false;
    }
    grit::Display* display = engine().service<grit::Display>();
    if (!display || start_current_resolution_w <= 0 || start_current_resolution_h <= 0)
        return false;
    // The quality is a divisor: 1920 x 1080 at 1.5 requests 1280 x 720, and values below 1 request
    // more than the recorded size. Fractions are cut off, so 1366 at 1.5 gives 910. Dividing the
    // recorded size, not the current one, keeps repeated changes from adding up.
    requestedW_ = static_cast<int>(start_current_resolution_w / ResolutionQuality);
    requestedH_ = static_cast<int>(start_current_resolution_h / ResolutionQuality);
    display->requestResolution(requestedW_, requestedH_);
    grit::log::info("Resolution: Width: " + std::to_string(requestedW_) +
                    "Height: " + std::to_string(requestedH_));
    return true;
}

void PixelQualityScale::reflect(grit::TypeBuilder<PixelQualityScale>& t) {
    t.field("ResolutionQuality", &PixelQualityScale::ResolutionQuality)
        .field("FollowSettings", &PixelQualityScale::FollowSettings);
}

}  // namespace game
