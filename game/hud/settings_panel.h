#pragma once
// The settings panel, reached from the main menu and the pause panel: music and effects volume,
// look sensitivity and inversion, render scale, on-screen control size, the frame-rate counter,
// and the controls (pick an action, press the new key or pad button; a clash with another
// action is named). Every change applies at once and is kept: the volumes and settings in the
// progress store, the bindings in the rebinding file.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace game {

class SettingsPanel : public grit::Component {
  public:
    /// The panel hidden while this one shows, and shown again when it closes (the pause
    /// panel); may be empty.
    grit::Ref<grit::SceneObject> ReturnPanel;
    grit::Ref<grit::Slider> MusicSlider, EffectsSlider, LookSlider, RenderScaleSlider,
        ControlSizeSlider;
    grit::Ref<grit::Text> MusicValue, EffectsValue, LookValue, RenderScaleValue, ControlSizeValue;
    grit::Ref<grit::Text> InvertLabel, FrameRateLabel;
    /// Which bindings the list shows: keyboard and mouse, or pad.
    grit::Ref<grit::Text> DeviceLabel;
    /// Holds one row per action, named "Bind <action key>", each with a "Key/Label" text.
    grit::Ref<grit::SceneObject> BindingRows;
    /// What the panel has to say: the action waiting for a key, a clash, a file not written.
    grit::Ref<grit::Text> Status;

    static constexpr const char* kWaitingText = "Press a key for ";
    static constexpr const char* kWaitingPadText = "Press a pad button for ";

    void onFirstFrame() override;
    void onFrame() override;

    void Open();
    void Close();
    void ToggleInvert();
    void ToggleFrameRate();
    /// Shows the pad's bindings instead of the keyboard's, or back.
    void ToggleDevice();
    /// Waits for the next key (or pad button) for the action named by its key ("Jump").
    void PickAction(const std::string& actionKey);
    /// Every setting and binding back to its default.
    void ResetDefaults();

    /// The action waiting for its new binding ("" when none).
    const std::string& waitingFor() const { return waiting_; }
    bool showingPad() const { return pad_; }
    /// The panel's rows show the values in use (after a change made elsewhere too).
    void refresh();

    static void reflect(grit::TypeBuilder<SettingsPanel>& t);

  private:
    void listen();
    void capture();
    void setStatus(const std::string& text, bool warning);
    bool listening_ = false;
    bool pad_ = false;
    std::string waiting_;
    uint64_t pickedFrame_ = 0;
};

}  // namespace game
