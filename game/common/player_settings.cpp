// The player's settings in the progress store, clamped into range on the way in and out.
#include "game/common/player_settings.h"

#include <algorithm>
#include <memory>

#include "engine/core/engine.h"
#include "engine/platform/kv_store.h"

namespace game {

// The first call builds the settings from the engine's KeyValueStore and provides them as a
// service; later calls return that instance. The store pointer is taken only then, so a store
// provided afterwards is not picked up.
PlayerSettings& PlayerSettings::of(grit::Engine& engine) {
    if (PlayerSettings* s = engine.service<PlayerSettings>()) return *s;
    return engine.provide<PlayerSettings>(
        std::make_shared<PlayerSettings>(engine.service<grit::KeyValueStore>()));
}

PlayerSettings::PlayerSettings(grit::KeyValueStore* store) : store_(store) {
    // Without a store the defaults from the header stand, and changes last only as long as this
    // object.
    if (!store_) return;
    // A value out of range (an older build, a hand-edited store) is brought into it.
    look_ = std::clamp(store_->getInt(kLookSensitivityKey, kLookDefault), kLookMin, kLookMax);
    // Any nonzero stored integer reads as on, though the setter writes only 0 or 1.
    invert_ = store_->getInt(kInvertLookKey, 0) != 0;
    renderScale_ = std::clamp(store_->getInt(kRenderScaleKey, kRenderScaleDefault), kRenderScaleMin,
                              kRenderScaleMax);
    controlSize_ = std::clamp(store_->getInt(kControlSizeKey, kControlSizeDefault), kControlSizeMin,
                              kControlSizeMax);
    showFps_ = store_->getInt(kShowFrameRateKey, 0) != 0;
}

void PlayerSettings::store(const char* key, int value) {
    if (store_) store_->setInt(key, value);
    // The version rises even without a store, so widgets that compare it still see the change.
    ++version_;
}

void PlayerSettings::setLookSensitivityPercent(int percent) {
    // Clamping comes before the comparison: asking for 400 when the value is already 300 writes
    // nothing and leaves the version alone.
    percent = std::clamp(percent, kLookMin, kLookMax);
    if (percent == look_) return;
    look_ = percent;
    store(kLookSensitivityKey, percent);
}

void PlayerSettings::setInvertLook(bool on) {
    if (on == invert_) return;
    invert_ = on;
    store(kInvertLookKey, on ? 1 : 0);
}

void PlayerSettings::setRenderScalePercent(int percent) {
    // A request for 30 becomes 50, which keeps resolutionQuality() between 1 and 2 and its divisor
    // away from zero.
    percent = std::clamp(percent, kRenderScaleMin, kRenderScaleMax);
    if (percent == renderScale_) return;
    renderScale_ = percent;
    store(kRenderScaleKey, percent);
}

void PlayerSettings::setControlSizePercent(int percent) {
    percent = std::clamp(percent, kControlSizeMin, kControlSizeMax);
    if (percent == controlSize_) return;
    controlSize_ = percent;
    store(kControlSizeKey, percent);
}

void PlayerSettings::setShowFrameRate(bool on) {
    if (on == showFps_) return;
    showFps_ = on;
    store(kShowFrameRateKey, on ? 1 : 0);
}

// Going through the setters bumps the version once for each setting that differs from its default;
// the others are not written.
void PlayerSettings::resetDefaults() {
    setLookSensitivityPercent(kLookDefault);
    setInvertLook(false);
    setRenderScalePercent(kRenderScaleDefault);
    setControlSizePercent(kControlSizeDefault);
    setShowFrameRate(false);
}

}  // namespace game
