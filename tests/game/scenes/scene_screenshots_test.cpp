// The menu, the gun shop and the win panel drawn offscreen from the shipped scenes, against
// golden images (GRITLINE_UPDATE_GOLDEN=1 rewrites them after a deliberate change). A desktop
// 16:9 screen and a phone's 19.5:9 one.
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using SceneScreenshotTest = ScreenshotTest<640, 360>;
using PhoneScreenshotTest = ScreenshotTest<780, 360>;

TEST_F(SceneScreenshotTest, MainMenu) {
    load("MainMenu");
    frames(30);
    const auto img = shot();
    EXPECT_TRUE(grit::test::hasDetail(img, 40));
    EXPECT_TRUE(grit::test::matchesGolden(img, "scene_main_menu"));
}

TEST_F(SceneScreenshotTest, GunShopShowingTheRifle) {
    load("MainMenu");
    tap("MenuCanvas/MainPanel/GunShopButton");
    tap("MenuCanvas/GunPanel/NextButton");
    frames(40);
    const auto img = shot();
    EXPECT_TRUE(grit::test::hasDetail(img, 40));
    EXPECT_TRUE(grit::test::matchesGolden(img, "scene_gun_shop"));
}

TEST_F(SceneScreenshotTest, WinPanelWithTheBalance) {
    load("MainMenu");
    GameManager::Instance->Level_Selected = 0;
    load("GamePlay");
    frames(2);
    ASSERT_TRUE(UIManager::StartWinOnInstance());
    seconds(1.5);
    const auto img = shot();
    EXPECT_TRUE(grit::test::hasDetail(img, 40));
    EXPECT_TRUE(grit::test::matchesGolden(img, "scene_win_panel"));
}

TEST_F(PhoneScreenshotTest, MainMenu) {
    load("MainMenu");
    frames(30);
    EXPECT_TRUE(grit::test::matchesGolden(shot(), "scene_main_menu_phone"));
}

TEST_F(PhoneScreenshotTest, PausePanelOverLevelZero) {
    load("MainMenu");
    GameManager::Instance->Level_Selected = 0;
    load("GamePlay");
    frames(2);
    tap("GameCanvas/HUD/PauseButton");
    frames(4);
    EXPECT_TRUE(grit::test::matchesGolden(shot(), "scene_pause_panel_phone"));
}

}  // namespace
}  // namespace game::test
