// The menu, the gun shop, the win panel and the pause panel drawn offscreen from the shipped
// scenes, against golden images (GRITLINE_UPDATE_GOLDEN=1 rewrites them after a deliberate
// change), on a desktop 16:9 screen and a phone's 19.5:9 one. Small features that matter are
// also compared in their own crops.
#include <string>
#include <vector>

#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

// Brings the game to a named moment by the same taps a player makes, draws that frame and compares
// it with a stored image. Each Shot pairs a golden's name with a moment and optional crops; reach
// does the walking and check does the drawing and comparing. The two screen sizes are separate
// fixture types, so each has its own offscreen window and its own list of shots.
enum class Moment { MainMenu, GunShopRifle, WinPanel, PausePanel, MenuSettings, PauseSettings };

struct Shot {
    std::string golden;
    Moment moment;
    /// Hidden, the coin balance changes about a fifth of its crop.
    std::vector<grit::test::GoldenCrop> crops;
};

void PrintTo(const Shot& s, std::ostream* os) {
    *os << s.golden;
}

template <int kWidth, int kHeight>
class SceneShot : public ScreenshotTest<kWidth, kHeight>,
                  public ::testing::WithParamInterface<Shot> {
  protected:
    // Every moment starts from the menu, which also puts GameManager in place before the gameplay
    // cases set its level. A failed assertion in here only leaves this function; check still goes
    // on to draw.
    void reach(Moment m) {
        this->load("MainMenu");
        switch (m) {
            case Moment::MainMenu:
                this->frames(30);
                break;
            case Moment::GunShopRifle:
                this->tap("MenuCanvas/MainPanel/GunShopButton");
                this->tap("MenuCanvas/GunPanel/NextButton");
                // The gun turns on its stand, so the number of frames fixes the angle in the
                // picture. Changing it calls for a new golden.
                this->frames(40);
                break;
            case Moment::WinPanel:
                GameManager::Instance->Level_Selected = 0;
                this->load("GamePlay");
                this->frames(2);
                ASSERT_TRUE(UIManager::StartWinOnInstance());
                this->seconds(1.5);
                break;
            case Moment::PausePanel:
            case Moment::PauseSettings:
                GameManager::Instance->Level_Selected = 0;
                this->load("GamePlay");
                this->frames(2);
                this->tap("GameCanvas/HUD/PauseButton");
                this->frames(4);
                // The settings are opened from the pause panel here, so this shot shares all the
                // steps of the pause shot up to this point.
                if (m == Moment::PauseSettings) {
                    this->tap("GameCanvas/PausePanel/Card/Buttons/SettingsButton");
                    this->frames(4);
                }
                break;
            case Moment::MenuSettings:
                this->frames(2);
                this->tap("MenuCanvas/MainPanel/SettingsButton");
                this->frames(4);
                break;
        }
    }
    void check() {
        const Shot& s = this->GetParam();
        reach(s.moment);
        const auto img = this->shot();
        // This looks at the picture alone, so a frame with nothing drawn fails whatever the golden
        // holds.
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, s.golden));
        // A small feature can vanish without moving the whole-image result much: the shop's
        // balance crop is 96 by 18, or 1728 of 230400 pixels, under one percent.
        if (!s.crops.empty()) {
            EXPECT_TRUE(grit::test::cropsMatchGolden(img, s.golden, s.crops));
        }
    }
};

using DesktopScene = SceneShot<640, 360>;
using PhoneScene = SceneShot<780, 360>;

TEST_P(DesktopScene, MatchesTheGoldenImage) {
    check();
}
TEST_P(PhoneScene, MatchesTheGoldenImage) {
    check();
}

// The golden's name doubles as the test's name, so it may hold only letters, digits and
// underscores and must be unique within its suite.
std::string shotName(const ::testing::TestParamInfo<Shot>& info) {
    return info.param.golden;
}

INSTANTIATE_TEST_SUITE_P(
    Shots, DesktopScene,
    ::testing::Values(
        Shot{"scene_main_menu", Moment::MainMenu, {}},
        Shot{"scene_gun_shop", Moment::GunShopRifle, {{"coin balance", 524, 16, 96, 18}}},
        Shot{"scene_win_panel", Moment::WinPanel, {{"coin balance", 243, 200, 108, 22}}},
        Shot{"scene_settings_panel", Moment::MenuSettings, {}}),
    shotName);
// The phone goldens carry their own suffix because the picture is wider: 780 pixels against 640 at
// the same height.
INSTANTIATE_TEST_SUITE_P(
    Shots, PhoneScene,
    ::testing::Values(Shot{"scene_main_menu_phone", Moment::MainMenu, {}},
                      Shot{"scene_pause_panel_phone", Moment::PausePanel, {}},
                      Shot{"scene_settings_panel_phone", Moment::PauseSettings, {}}),
    shotName);

}  // namespace
}  // namespace game::test
