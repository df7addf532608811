#pragma once
// The player's own settings beside the volumes (which the audio system keeps): look
// sensitivity and inversion, the render scale, the size of the on-screen controls and the frame
// rate counter. Kept in the progress store, so they survive restarts; every change bumps a
// version that the widgets showing them compare against.
#include <cstdint>

namespace grit {
class Engine;
class KeyValueStore;
}  // namespace grit

namespace game {

class PlayerSettings {
  public:
    /// The engine's settings, read from its store on first use.
    static PlayerSettings& of(grit::Engine& engine);

    // Store keys; whole percent unless said otherwise.
    static constexpr const char* kLookSensitivityKey = "settings.lookSensitivity";
    static constexpr const char* kInvertLookKey = "settings.invertLook";  // 0 or 1
    static constexpr const char* kRenderScaleKey = "settings.renderScale";
    static constexpr const char* kControlSizeKey = "settings.controlSize";
    static constexpr const char* kShowFrameRateKey = "settings.showFrameRate";  // 0 or 1

    // Ranges (percent) and defaults.
    static constexpr int kLookMin = 25, kLookMax = 300, kLookDefault = 100;
    static constexpr int kRenderScaleMin = 50, kRenderScaleMax = 100, kRenderScaleDefault = 100;
    static constexpr int kControlSizeMin = 60, kControlSizeMax = 150, kControlSizeDefault = 100;

    explicit PlayerSettings(grit::KeyValueStore* store);

    int lookSensitivityPercent() const { return look_; }
    /// Multiplies the look speed of mouse, pad and touch.
    float lookSensitivity() const { return look_ / 100.0f; }
    bool invertLook() const { return invert_; }
    int renderScalePercent() const { return renderScale_; }
    /// The screen size is divided by this to give the drawn size (1 at full size).
    float resolutionQuality() const { return 100.0f / renderScale_; }
    int controlSizePercent() const { return controlSize_; }
    float controlSize() const { return controlSize_ / 100.0f; }
    bool showFrameRate() const { return showFps_; }

    // Each setter clamps into range, stores and bumps the version when the value changed.
    void setLookSensitivityPercent(int percent);
    void setInvertLook(bool on);
    void setRenderScalePercent(int percent);
    void setControlSizePercent(int percent);
    void setShowFrameRate(bool on);
    /// Every setting back to its default.
    void resetDefaults();

    uint32_t version() const { return version_; }

  private:
    void store(const char* key, int value);
    grit::KeyValueStore* store_;
    int look_ = kLookDefault;
    bool invert_ = false;
    int renderScale_ = kRenderScaleDefault;
    int controlSize_ = kControlSizeDefault;
    bool showFps_ = false;
    uint32_t version_ = 1;
};

}  // namespace game
