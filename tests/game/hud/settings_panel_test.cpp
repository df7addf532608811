// The settings panel as the player uses it: a control rebound by picking its row and pressing
// a key, taking effect at once and found again after a restart; a clash named; Escape keeping
// the old key; sliders and switches applied and kept; and everything reset.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/assets/content_library.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/platform/kv_store.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/common/player_settings.h"
#include "game/hud/key_bindings.h"
#include "game/hud/settings_panel.h"
#include "game/registry.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace game::test {
namespace {

using grit::input::EventType;
using grit::input::InputEvent;
using grit::input::Key;

/// One run of the game over a data folder: its store, its bindings and the settings panel
/// open in a menu canvas.
struct GameRun {
    // `dataDir` must outlive the run. The store and the bindings are in place before the template
    // is instantiated, so the panel opens on what an earlier run left in that folder. `panel`
    // stays null when the template doesn't load or carries no SettingsPanel, so check it before
    // calling the helpers that dereference it.
    explicit GameRun(const std::string& dataDir) {
        const grit::EngineSystems systems = grit::setUpEngine(
            engine,
            {.parts = grit::kContentPart | grit::kInputPart | grit::kAudioPart | grit::kUiPart});
        registerGameTypes(engine.types());
        input = systems.input;
        engine.provide<grit::KeyValueStore>(
            std::make_shared<grit::KeyValueStore>(dataDir + "/progress.db"));
        KeyBindings::install(engine, *input, grit::defaultContentRoot(), dataDir);
        // Audio shares the store instance provided above, so the channel volumes are kept beside
        // the other progress in `progress.db`.
        if (auto* audio = engine.system<grit::AudioSystem>())
            audio->bindStore(engine.service<grit::KeyValueStore>());
        engine.system<grit::UiSystem>()->setScreenSize(1920, 1080);
        grit::SceneObject& canvas = engine.createObject("MenuCanvas");
        canvas.addComponent<grit::Canvas>().matchWidthOrHeight = 1;
        grit::SceneObject* o =
            systems.content->instantiate("templates/ui/settings_panel.json", &canvas);
        panel = o ? o->getComponent<SettingsPanel>() : nullptr;
        if (panel) panel->Open();
        step();
    }
    void step(int frames = 1) { grit::test::stepFrames(engine, frames); }
    // Down and up go into separate frames: queued together, a state that lasts only while the key
    // is held could go unseen between them.
    void tap(Key k) {
        input->queue(InputEvent::key(EventType::KeyDown, k));
        step();
        input->queue(InputEvent::key(EventType::KeyUp, k));
        step();
    }
    // `action` is the row's name without its prefix: "Jump" looks up "Bind Jump". The row has to
    // exist, since the result is dereferenced as it is.
    grit::SceneObject& row(const std::string& action) const {
        return *panel->BindingRows->findChild("Bind " + action);
    }
    /// Presses the row's key cap, as a click on it does.
    void pick(const std::string& action) {
        // The button is pressed directly, so no pointer event enters the input queue while the
        // panel starts to wait for a key.
        row(action).findChild("Key")->getComponent<grit::Button>()->press();
        step();
    }
    // Reads the text on the cap, so a test sees what the player sees and not just what the
    // bindings hold.
    std::string shownKey(const std::string& action) const {
        return row(action).findChild("Key/Label")->getComponent<grit::Text>()->text;
    }
    std::string status() const { return panel->Status->text; }
    bool pressed(const char* button) const { return input->state().buttonDown(button); }

    // Declared first and so destroyed last. `input` and `panel` are plain pointers to things
    // living in this engine and own nothing.
    grit::Engine engine;
    grit::input::InputSystem* input = nullptr;
    SettingsPanel* panel = nullptr;
};

// googletest builds a new fixture for each test, so the folder starts fresh for a test and is
// shared only by the runs inside it.
class SettingsPanelTest : public ::testing::Test {
  protected:
    grit::test::TempDir dir;
};

TEST_F(SettingsPanelTest, AReboundKeyWorksAtOnceAndAfterARestart) {
    {
        // The enclosing block ends this run before `again` opens the same folder, which is what
        // makes it a restart.
        GameRun run(dir.path());
        ASSERT_TRUE(run.panel);
        EXPECT_EQ(run.shownKey("Jump"), "F");
        run.pick("Jump");
        EXPECT_EQ(run.shownKey("Jump"), "...");
        EXPECT_NE(run.status().find("Press a key for Jump"), std::string::npos) << run.status();
        // Only the key's down event is sent, so the check below shows that the binding changes on
        // the press and doesn't wait for the release.
        run.input->queue(InputEvent::key(EventType::KeyDown, Key::G));
        run.step();
        EXPECT_EQ(run.shownKey("Jump"), "G");
        // G is let go first, so that the following KeyDown is a fresh press and not the one the
        // panel took as its answer.
        run.input->queue(InputEvent::key(EventType::KeyUp, Key::G));
        run.step();
        run.input->queue(InputEvent::key(EventType::KeyDown, Key::G));
        run.step();
        EXPECT_TRUE(run.pressed("Jump")) << "the next press of the new key jumps";
        run.input->queue(InputEvent::key(EventType::KeyUp, Key::G));
        // G is released in the same frame as F goes down. Were it still held, Jump would stay down
        // whatever F did.
        run.input->queue(InputEvent::key(EventType::KeyDown, Key::F));
        run.step();
        EXPECT_FALSE(run.pressed("Jump")) << "the old key no longer does";
        // Checked while the run is still alive: the file is written when the key is rebound, not
        // at shutdown.
        EXPECT_TRUE(std::filesystem::exists(dir.file(grit::input::kRebindingFile)));
    }
    GameRun again(dir.path());
    EXPECT_EQ(again.shownKey("Jump"), "G");
    again.input->queue(InputEvent::key(EventType::KeyDown, Key::G));
    again.step();
    EXPECT_TRUE(again.pressed("Jump"));
}

TEST_F(SettingsPanelTest, AClashIsNamedAndEscapeKeepsTheOldKey) {
    GameRun run(dir.path());
    ASSERT_TRUE(run.panel);
    run.pick("Reload");
    run.tap(Key::W);
    // A clash is reported but not refused: Reload takes W even though Move forward has it too.
    EXPECT_EQ(run.shownKey("Reload"), "W");
    EXPECT_NE(run.status().find("also used by Move forward"), std::string::npos) << run.status();
    run.pick("Roll");
    run.tap(Key::F2);
    EXPECT_NE(run.status().find("shows and hides the HUD"), std::string::npos) << run.status();

    run.pick("Crouch");
    // Escape has two meanings, chosen by whether a row is waiting. This tap ends the wait and
    // leaves C on Crouch; the next one, with nothing waiting, closes the panel.
    run.tap(Key::Escape);
    EXPECT_EQ(run.shownKey("Crouch"), "C");
    EXPECT_EQ(run.panel->waitingFor(), "");
    EXPECT_TRUE(run.panel->object().activeSelf()) << "Escape ended the wait, not the panel";
    run.tap(Key::Escape);
    EXPECT_FALSE(run.panel->object().activeSelf()) << "then it closes the panel";

    // The pad has its own column: a pad button binds there and leaves the key alone.
    run.panel->Open();
    // The same row shows one device's binding at a time, so toggling back at the end proves that F
    // was still there under the pad's Y.
    run.panel->ToggleDevice();
    run.pick("Jump");
    run.input->queue(InputEvent::padButton(EventType::PadButtonDown, grit::input::PadButton::Y));
    run.step();
    EXPECT_EQ(run.shownKey("Jump"), "PAD Y");
    run.panel->ToggleDevice();
    EXPECT_EQ(run.shownKey("Jump"), "F");
}

TEST_F(SettingsPanelTest, SlidersAndSwitchesApplyAtOnceAreKeptAndReset) {
    {
        GameRun run(dir.path());
        ASSERT_TRUE(run.panel);
        // No frame runs between these calls and the checks below, so a setting has to be applied
        // within the setter itself.
        run.panel->LookSlider->setValue(180);
        run.panel->ControlSizeSlider->setValue(140);
        run.panel->RenderScaleSlider->setValue(20);  // below its range: clamped to 50
        run.panel->MusicSlider->setValue(30);
        run.panel->ToggleInvert();
        const PlayerSettings& ps = PlayerSettings::of(run.engine);
        EXPECT_EQ(ps.lookSensitivityPercent(), 180);
        EXPECT_EQ(ps.controlSizePercent(), 140);
        EXPECT_EQ(ps.renderScalePercent(), 50);
        EXPECT_TRUE(ps.invertLook());
        EXPECT_FLOAT_EQ(
            run.engine.system<grit::AudioSystem>()->channelVolume(grit::AudioChannel::Music), 0.3f);
        EXPECT_EQ(run.panel->LookValue->text, "180%");
        EXPECT_EQ(run.panel->InvertLabel->text, "ON");
        run.pick("Jump");
        run.tap(Key::G);
    }
    {
        GameRun run(dir.path());
        const PlayerSettings& ps = PlayerSettings::of(run.engine);
        EXPECT_EQ(ps.lookSensitivityPercent(), 180);
        EXPECT_EQ(ps.renderScalePercent(), 50);
        EXPECT_TRUE(ps.invertLook());
        // Nothing has been set in this run, so the slider's position can only come from the saved
        // volume: 30 on the slider, 0.3 on the channel.
        EXPECT_FLOAT_EQ(run.panel->MusicSlider->value(), 30);
        EXPECT_EQ(run.shownKey("Jump"), "G");
        // One call covers the look settings, the volume and the key bindings. `ps` is a reference,
        // so it reads the new values without being fetched again.
        run.panel->ResetDefaults();
        EXPECT_EQ(ps.lookSensitivityPercent(), PlayerSettings::kLookDefault);
        EXPECT_FALSE(ps.invertLook());
        EXPECT_FLOAT_EQ(run.panel->MusicSlider->value(), 100);
        EXPECT_EQ(run.shownKey("Jump"), "F");
    }
    // A third run shows that the reset was saved too; had it changed only memory, 180 and G would
    // come back here.
    GameRun run(dir.path());
    EXPECT_EQ(PlayerSettings::of(run.engine).lookSensitivityPercent(),
              PlayerSettings::kLookDefault);
    EXPECT_EQ(run.shownKey("Jump"), "F");
}

}  // namespace
}  // namespace game::test
