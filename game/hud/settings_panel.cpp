// The settings panel: sliders and switches over the player's settings and the audio volumes,
// and the list of controls with the capture of a new key.
#include "game/hud/settings_panel.h"

#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "game/common/player_settings.h"
#include "game/flow/ui_manager.h"
#include "game/hud/key_bindings.h"

namespace game {

using grit::input::Binding;
using grit::input::EventType;

namespace {

constexpr grit::Color kNormalStatus{0.8f, 0.85f, 0.95f, 1};
constexpr grit::Color kWarningStatus{1, 0.62f, 0.2f, 1};

// Writes only when the string differs, so refresh() can run after every change without touching
// labels that already read right. An empty reference is skipped.
void setText(const grit::Ref<grit::Text>& t, const std::string& s) {
    if (grit::Text* text = t.get(); text && text->text != s) text->text = s;
}

// Rounds to the nearest whole number: a volume that comes out as 69.99999 after the multiplication
// reads 70%, where a plain cast would give 69%.
std::string percent(float v) {
    return std::to_string(static_cast<int>(std::lround(v))) + "%";
}

// Sets the slider without calling its listeners. Those from listen() end in refresh(), which comes
// back here, so a notifying write would start the round again.
void setSlider(const grit::Ref<grit::Slider>& s, float v) {
    if (grit::Slider* slider = s.get()) slider->setValueWithoutNotify(v);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts)
        out += (out.empty() ? "" : ", ") + p;
    return out;
}

}  // namespace

void SettingsPanel::onFirstFrame() {
    listen();
    refresh();
}

void SettingsPanel::listen() {
    // Both onFirstFrame() and Open() call this, since the panel may be opened before its first
    // frame. The flag keeps each slider to one listener; the slider references must be filled in
    // by the first call, as later ones add nothing.
    if (listening_) return;
    listening_ = true;
    grit::Engine& e = engine();
    // Builds the listener of one channel, with the channel copied into it. Sliders count in
    // percent and channels from 0 to 1, so 80 is passed on as 0.8.
    auto volume = [&e](grit::AudioChannel channel) {
        return [&e, channel](float v) {
            if (auto* audio = e.system<grit::AudioSystem>())
                audio->setChannelVolume(channel, v / 100.0f);
        };
    };
    // The listeners hold a Ref instead of a bare this and test it after the change, so the setting
    // is applied even when the panel can no longer be reached.
    const grit::Ref<SettingsPanel> self(this);
    // Wraps a setter so that the panel is redrawn after it. The order matters: refresh() reads the
    // stored values, and run first it would put the slider back to the old one.
    auto then = [self](auto fn) {
        return [self, fn](float v) {
            fn(v);
            if (SettingsPanel* p = self.get()) p->refresh();
        };
    };
    if (grit::Slider* s = MusicSlider.get())
        s->addListener(then(volume(grit::AudioChannel::Music)));
    if (grit::Slider* s = EffectsSlider.get())
        s->addListener(then(volume(grit::AudioChannel::Effects)));
    // The listeners below capture this object by reference, so it has to outlive the sliders.
    PlayerSettings& ps = PlayerSettings::of(e);
    if (grit::Slider* s = LookSlider.get())
        s->addListener(then(
            [&ps](float v) { ps.setLookSensitivityPercent(static_cast<int>(std::lround(v))); }));
    if (grit::Slider* s = RenderScaleSlider.get())
        s->addListener(
            then([&ps](float v) { ps.setRenderScalePercent(static_cast<int>(std::lround(v))); }));
    if (grit::Slider* s = ControlSizeSlider.get())
        s->addListener(
            then([&ps](float v) { ps.setControlSizePercent(static_cast<int>(std::lround(v))); }));
}

// Reads every value back from the object that owns it, not from the slider that moved, so the
// panel shows what was really stored.
void SettingsPanel::refresh() {
    grit::Engine& e = engine();
    const PlayerSettings& ps = PlayerSettings::of(e);
    if (const auto* audio = e.system<grit::AudioSystem>()) {
        const float music = audio->channelVolume(grit::AudioChannel::Music) * 100;
        const float effects = audio->channelVolume(grit::AudioChannel::Effects) * 100;
        setSlider(MusicSlider, music);
        setSlider(EffectsSlider, effects);
        setText(MusicValue, percent(music));
        setText(EffectsValue, percent(effects));
    }
    setSlider(LookSlider, static_cast<float>(ps.lookSensitivityPercent()));
    setText(LookValue, percent(static_cast<float>(ps.lookSensitivityPercent())));
    setSlider(RenderScaleSlider, static_cast<float>(ps.renderScalePercent()));
    setText(RenderScaleValue, percent(static_cast<float>(ps.renderScalePercent())));
    setSlider(ControlSizeSlider, static_cast<float>(ps.controlSizePercent()));
    setText(ControlSizeValue, percent(static_cast<float>(ps.controlSizePercent())));
    setText(InvertLabel, ps.invertLook() ? "ON" : "OFF");
    setText(FrameRateLabel, ps.showFrameRate() ? "ON" : "OFF");
    setText(DeviceLabel, pad_ ? "PAD" : "KEYBOARD");

    const KeyBindings* kb = KeyBindings::of(e);
    grit::SceneObject* rows = BindingRows.get();
    // The sliders and switches are up to date by now; without bindings or a rows object just the
    // list of controls is left out.
    if (!kb || !rows) return;
    for (const BindableAction& a : bindableActions()) {
        const std::string key = actionKey(a);
        // Each step down is tested: for the action "Jump" the text sits at "Bind Jump", then
        // "Key", then "Label". A missing object skips that action's row and the others are still
        // filled.
        grit::SceneObject* row = rows->findChild("Bind " + key);
        grit::SceneObject* cap = row ? row->findChild("Key") : nullptr;
        grit::SceneObject* label = cap ? cap->findChild("Label") : nullptr;
        grit::Text* t = label ? label->getComponent<grit::Text>() : nullptr;
        if (!t) continue;
        const auto b = primaryBinding(kb->current(), a, pad_);
        // The row being rebound shows "...", a bound action its key or button, and an action
        // without a binding on the chosen device "-".
        const std::string shown = waiting_ == key ? "..." : b ? bindingLabel(*b) : "-";
        if (t->text != shown) t->text = shown;
    }
}

void SettingsPanel::setStatus(const std::string& text, bool warning) {
    if (grit::Text* t = Status.get()) {
        t->text = text;
        t->color = warning ? kWarningStatus : kNormalStatus;
    }
}

void SettingsPanel::Open() {
    // In a gameplay scene the panel opens from the pause panel and goes back to it.
    if (!ReturnPanel)
        if (const UIManager* ui = UIManager::Instance.get()) ReturnPanel = ui->PausePanel;
    if (grit::SceneObject* r = ReturnPanel.get()) r->setActive(false);
    object().setActive(true);
    // Drops a capture left from an earlier showing, so that the first key pressed in the reopened
    // panel isn't taken as a binding.
    waiting_.clear();
    setStatus("", false);
    listen();
    refresh();
}

void SettingsPanel::Close() {
    waiting_.clear();
    object().setActive(false);
    if (grit::SceneObject* r = ReturnPanel.get()) r->setActive(true);
}

void SettingsPanel::ToggleInvert() {
    PlayerSettings& ps = PlayerSettings::of(engine());
    ps.setInvertLook(!ps.invertLook());
    refresh();
}

void SettingsPanel::ToggleFrameRate() {
    PlayerSettings& ps = PlayerSettings::of(engine());
    ps.setShowFrameRate(!ps.showFrameRate());
    refresh();
}

void SettingsPanel::ToggleDevice() {
    pad_ = !pad_;
    // A wait can't carry over to the other device: capture() reads pad_ when the press arrives and
    // would change a binding the player did not pick.
    waiting_.clear();
    setStatus("", false);
    refresh();
}

void SettingsPanel::PickAction(const std::string& key) {
    // Checked before waiting_ is set, because capture() looks the action up by the same string. An
    // unknown name leaves a wait already running as it was.
    const BindableAction* a = findBindableAction(key);
    if (!a) {
        grit::log::warning("Settings: no control named '" + key + "'");
        return;
    }
    waiting_ = key;
    // The click that picked the row is not the key: capture starts with the next frame.
    pickedFrame_ = engine().frame();
    setStatus(std::string(pad_ ? kWaitingPadText : kWaitingText) + a->label +
                  (pad_ ? "" : " (Escape keeps the old one)"),
              false);
    refresh();
}

void SettingsPanel::ResetDefaults() {
    waiting_.clear();
    PlayerSettings::of(engine()).resetDefaults();
    // The volumes are held by the audio system, not by PlayerSettings, so its reset does not reach
    // them.
    if (auto* audio = engine().system<grit::AudioSystem>()) {
        audio->setChannelVolume(grit::AudioChannel::Music, 1);
        audio->setChannelVolume(grit::AudioChannel::Effects, 1);
    }
    // Stays true where there are no KeyBindings, as there is then no file to write.
    bool written = true;
    if (KeyBindings* kb = KeyBindings::of(engine())) written = kb->resetDefaults();
    setStatus(written ? "Everything is back to its default"
                      : "Defaults for this run only: the "
                        "bindings file could not be written",
              !written);
    refresh();
}

void SettingsPanel::onFrame() {
    // An action picked in frame 100 is captured from frame 101 on. The return keeps the pause key
    // from closing the panel while it is being captured as a binding.
    if (!waiting_.empty() && engine().frame() > pickedFrame_) {
        capture();
        return;
    }
    // Where no gameplay panels answer the pause key (the menu), it closes the panel.
    const grit::input::Input* in = grit::input::inputOf(engine());
    if (!UIManager::Instance && in && in->buttonDown(UIManager::kPauseButton)) Close();
}

void SettingsPanel::capture() {
    const auto* input = engine().system<grit::input::InputSystem>();
    KeyBindings* kb = KeyBindings::of(engine());
    const BindableAction* a = findBindableAction(waiting_);
    // With no input, no bindings or no such action the wait could never end, so it is given up
    // here.
    if (!input || !kb || !a) {
        waiting_.clear();
        return;
    }
    std::optional<Binding> chosen;
    for (const grit::input::InputEvent& ev : input->frameEvents()) {
        // Tested before the device checks and for the pad list too, so Escape cancels the capture
        // in both lists and can't be bound from this panel.
        if (ev.type == EventType::KeyDown &&
            ev.code == static_cast<uint16_t>(grit::input::Key::Escape)) {
            waiting_.clear();
            setStatus("Kept as it was", false);
            refresh();
            return;
        }
        if (pad_ && ev.type == EventType::PadButtonDown)
            chosen = Binding{Binding::Device::Pad, ev.code};
        if (!pad_ && ev.type == EventType::KeyDown) chosen = Binding{Binding::Device::Key, ev.code};
        if (!pad_ && ev.type == EventType::MouseDown)
            chosen = Binding{Binding::Device::Mouse, ev.code};
        // The first fitting press of the frame wins; later ones in the same frame are ignored.
        if (chosen) break;
    }
    if (!chosen) return;
    // Cleared before refresh() at the end, which would otherwise still draw "..." in this row.
    // From here on the action counts as bound, even if the file can't be written.
    waiting_.clear();
    // The change is made on a copy and handed over whole, so the map in use is not altered
    // halfway. Clashes are looked up before the new binding goes in.
    grit::input::InputMap map = kb->current();
    const std::vector<std::string> clashes = bindingConflicts(map, *a, *chosen);
    setPrimaryBinding(map, *a, pad_, *chosen);
    const bool written = kb->apply(std::move(map));
    std::string status = std::string(a->label) + ": " + bindingLabel(*chosen);
    if (!clashes.empty()) status += ", also used by " + joined(clashes);
    if (!written) status += " (this run only: the bindings file could not be written)";
    // A clash does not stop the binding: both actions keep the key, and the status names the other
    // one in the warning colour.
    setStatus(status, !clashes.empty() || !written);
    refresh();
}

void SettingsPanel::reflect(grit::TypeBuilder<SettingsPanel>& t) {
    using T = SettingsPanel;
    t.field("ReturnPanel", &T::ReturnPanel)
        .field("MusicSlider", &T::MusicSlider)
        .field("EffectsSlider", &T::EffectsSlider)
        .field("LookSlider", &T::LookSlider)
        .field("RenderScaleSlider", &T::RenderScaleSlider)
        .field("ControlSizeSlider", &T::ControlSizeSlider)
        .field("MusicValue", &T::MusicValue)
        .field("EffectsValue", &T::EffectsValue)
        .field("LookValue", &T::LookValue)
        .field("RenderScaleValue", &T::RenderScaleValue)
        .field("ControlSizeValue", &T::ControlSizeValue)
        .field("InvertLabel", &T::InvertLabel)
        .field("FrameRateLabel", &T::FrameRateLabel)
        .field("DeviceLabel", &T::DeviceLabel)
        .field("BindingRows", &T::BindingRows)
        .field("Status", &T::Status)
        .method("Open", &T::Open)
        .method("Close", &T::Close)
        .method("ToggleInvert", &T::ToggleInvert)
        .method("ToggleFrameRate", &T::ToggleFrameRate)
        .method("ToggleDevice", &T::ToggleDevice)
        .method("PickAction", &T::PickAction)
        .method("ResetDefaults", &T::ResetDefaults);
}

}  // namespace game
