// The menu, the gun shop and the win panel drawn offscreen from the shipped scenes, against
// golden images (GRITLINE_UPDATE_GOLDEN=1 rewrites them after a deliberate change).
#include "engine/platform/window.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "tests/game/scenes/scene_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

class SceneScreenshotTest : public SceneTest {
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

}  // namespace
}  // namespace game::test
