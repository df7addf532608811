// The pause keys and the cursor in the shipped gameplay scene: Escape and P open and close the
// pause panel through the input map, the cursor is the player's whenever a panel is up, and the
// outcome panels are not covered by a pause.
#include <memory>

#include "engine/input/input_map.h"
#include "engine/input/input_system.h"
#include "engine/platform/display.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::input::EventType;
using grit::input::InputEvent;
using grit::input::Key;

// Drives the shipped gameplay scene by keyboard events alone and reads the result from three
// places: the pause panel's own active flag, the engine's time scale and the display's cursor
// lock. Set-up loads the shipped input map and provides the display before the scene, then keeps a
// pointer to that scene's UI manager for press and paused. That pointer belongs to one load, so a
// test that reloads must fetch it again.
class PauseKeysTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        input = &grit::input::installInput(engine);  // the one the game set up
        input->state().setMap(
            grit::input::loadInputMap(std::string(GRITLINE_SOURCE_DIR) + "/content/input.json"));
        // A display over no window still answers cursorLocked, so the cursor rule can be checked
        // headless.
        display = &engine.provide<grit::Display>(std::make_shared<grit::Display>(nullptr));
        GameManager::ensure(engine).Level_Selected = 0;
        load("GamePlay");
        frames(4);
        ui = UIManager::Instance.get();
        ASSERT_TRUE(ui);
    }
    // Down and up get a frame each, so one call is a whole key stroke and the next call starts
    // with the key released.
    void press(Key k) {
        input->queue(InputEvent::key(EventType::KeyDown, k));
        frames(1);
        input->queue(InputEvent::key(EventType::KeyUp, k));
        frames(1);
    }
    bool paused() const { return ui->PausePanel->activeSelf(); }

    grit::input::InputSystem* input = nullptr;
    grit::Display* display = nullptr;
    UIManager* ui = nullptr;
};

TEST_F(PauseKeysTest, EitherKeyPausesAndEitherResumesWithTheCursorFreeWhilePaused) {
    // The crossed pairs show that the pause does not remember which key opened it. Each run must
    // end resumed, since the next one begins by asserting that.
    const std::pair<Key, Key> runs[] = {
        {Key::Escape, Key::Escape}, {Key::P, Key::P}, {Key::Escape, Key::P}, {Key::P, Key::Escape}};
    for (const auto& [pause, resume] : runs) {
        SCOPED_TRACE(std::to_string(static_cast<int>(pause)) + " then " +
                     std::to_string(static_cast<int>(resume)));
        ASSERT_FALSE(paused());
        EXPECT_TRUE(display->cursorLocked()) << "the mouse looks around in play";
        press(pause);
        EXPECT_TRUE(paused());
        EXPECT_EQ(engine.time().timeScale, 0);
        EXPECT_FALSE(display->cursorLocked()) << "the panel's buttons need the cursor";
        frames(30);  // frames go on while paused; nothing lifts the pause by itself
        EXPECT_TRUE(paused());
        press(resume);
        EXPECT_FALSE(paused());
        EXPECT_EQ(engine.time().timeScale, 1);
        EXPECT_TRUE(display->cursorLocked());
    }
}

TEST_F(PauseKeysTest, TheOutcomePanelsFreeTheCursorAndTheKeysLeaveThem) {
    // Both outcomes leave the time scale at 1, so the key must be refused because of the outcome
    // and not because time has stopped.
    for (const bool won : {false, true}) {
        SCOPED_TRACE(won ? "won" : "failed");
        if (won) {
            ASSERT_TRUE(UIManager::StartWinOnInstance());
            // The win panel comes after a delay, unlike the failure, so time is stepped past it
            // before the cursor is read.
            seconds(1.1);
        } else {
            ui->MissionFailed();
        }
        frames(1);
        EXPECT_FALSE(display->cursorLocked());
        press(Key::Escape);
        EXPECT_FALSE(paused()) << "a pause would hide the outcome";
        EXPECT_EQ(engine.time().timeScale, 1);
        EXPECT_FALSE(display->cursorLocked());
        load("GamePlay");
        frames(4);
        // The reload replaced the UI manager; the old pointer must not be used for the second
        // outcome.
        ui = UIManager::Instance.get();
        EXPECT_TRUE(display->cursorLocked());
    }
}

TEST_F(PauseKeysTest, TheMenuLeavesTheCursorFree) {
    press(Key::Escape);
    ui->OnMenuBtnClicked();
    seconds(3.1);
    ASSERT_EQ(engine.activeSceneName(), "MainMenu");
    frames(10);
    EXPECT_FALSE(display->cursorLocked());
    // Pausing belongs to gameplay: in the menu the same key must not take the cursor.
    press(Key::Escape);
    EXPECT_FALSE(display->cursorLocked());
}

}  // namespace
}  // namespace game::test
