// The menu, the gun shop and the win panel drawn offscreen from the shipped scenes, against
// golden images (GRITLINE_UPDATE_GOLDEN=1 rewrites them after a deliberate change). A desktop
// 16:9 screen and a phone's 19.5:9 one.
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "tests/game/scenes/scene_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

template <int kWidth, int kHeight>
class ScreenshotTest : public SceneTest {
  protected:
    static void SetUpTestSuite() {
        grit::WindowOptions o;
        o.offscreen = true;
        o.width = kWidth;
        o.height = kHeight;
        std::string error;
        window_ = grit::Window::create(o, error);
        if (window_)
            grit::render::detectGlKind();
        else
            error_ = error;
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL here: " << error_;
        SceneTest::SetUp();
        auto rs = std::make_unique<grit::render::RenderSystem>();
        ASSERT_TRUE(rs->ok());
        rs->setTargetSize(kWidth, kHeight);
        rs->setShadowMapSize(1024);
        renderer = &engine.addSystem(std::move(rs));
    }

    grit::render::Image shot() {
        grit::render::Image img;
        renderer->capture(img);
        return img;
    }

    grit::render::RenderSystem* renderer = nullptr;
    static inline std::unique_ptr<grit::Window> window_;
    static inline std::string error_;
};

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
