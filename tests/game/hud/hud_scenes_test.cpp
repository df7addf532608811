// The HUD in every scene with a player: wired to that scene's player, drawn under the other
// widgets of its canvas (so the pause, win and fail panels cover it), and laid out inside the
// screen on desktop, phone and 4:3 shapes without running into the other top-corner widgets.
#include "engine/ui/canvas.h"
#include "game/hud/crosshair.h"
#include "game/hud/player_health_bar.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

bool inside(const grit::Rect2& r, grit::Vec2 screen) {
    return r.min.x >= 0 && r.min.y >= 0 && r.max.x <= screen.x && r.max.y <= screen.y;
}
bool overlaps(const grit::Rect2& a, const grit::Rect2& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

class HudInScene : public SceneTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(HudInScene, IsWiredToThePlayerDrawnFirstAndFitsEveryScreen) {
    load(GetParam());
    frames(2);
    const auto crosshairs = all<Crosshair>();
    const auto bars = all<PlayerHealthBar>();
    ASSERT_EQ(crosshairs.size(), 1u);
    ASSERT_EQ(bars.size(), 1u);
    ThirdPersonController* player = engine.findFirst<ThirdPersonController>();
    ASSERT_TRUE(player);
    EXPECT_EQ(crosshairs[0]->Player.get(), player);
    EXPECT_EQ(bars[0]->Player.get(), player);
    EXPECT_TRUE(bars[0]->hasPlayer());
    EXPECT_FALSE(log.contains(grit::LogLevel::Warning, "Crosshair on"));
    EXPECT_FALSE(log.contains(grit::LogLevel::Warning, "PlayerHealthBar on"));

    // The HUD is (inside) its canvas's first child: everything else there draws over it.
    grit::SceneObject* hud = crosshairs[0]->object().parent();
    while (hud->parent() && !hud->parent()->getComponent<grit::Canvas>())
        hud = hud->parent();
    grit::SceneObject* canvas = hud->parent();
    ASSERT_TRUE(canvas && canvas->getComponent<grit::Canvas>());
    EXPECT_EQ(canvas->children().front(), hud);

    auto rectOf = [](grit::SceneObject& o) {
        return o.getComponent<grit::RectTransform>()->screenRect();
    };
    grit::SceneObject* pause = canvas->findChild("HUD/PauseButton");
    grit::SceneObject* countdown = canvas->findChild("HUD/Countdown");
    const grit::Vec2 screens[] = {{1920, 1080}, {1280, 720}, {780, 360}, {1024, 768}};
    for (grit::Vec2 s : screens) {
        SCOPED_TRACE(std::to_string(int(s.x)) + "x" + std::to_string(int(s.y)));
        engine.system<grit::UiSystem>()->setScreenSize(int(s.x), int(s.y));
        frames(1);
        const grit::Rect2 barRect = rectOf(bars[0]->object());
        EXPECT_TRUE(inside(barRect, s));
        EXPECT_GT(barRect.height(), s.y / 60) << "readable";
        const grit::Vec2 c = rectOf(crosshairs[0]->object()).center();
        EXPECT_NEAR(c.x, s.x / 2, 0.5);
        EXPECT_NEAR(c.y, s.y / 2, 0.5);
        for (const char* t : {"Top", "Bottom", "Left", "Right"})
            EXPECT_TRUE(inside(rectOf(*crosshairs[0]->object().findChild(t)), s)) << t;
        if (pause) {
            EXPECT_FALSE(overlaps(barRect, rectOf(*pause)));
        }
        if (countdown) {
            EXPECT_FALSE(overlaps(barRect, rectOf(*countdown)));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, HudInScene,
                         ::testing::Values("GamePlay", "OperationMode", "TrainingGround",
                                           "ShootingRange"));

}  // namespace
}  // namespace game::test
