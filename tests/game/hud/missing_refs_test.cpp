// HUD widgets with nothing to show: no player in the scene (hidden, one warning each, and found
// by its tag once it appears), and widgets whose own images are missing (skipped, one warning).
#include "tests/game/hud/hud_fixture.h"

namespace game::test {
namespace {

TEST_F(HudScene, WithoutAPlayerTheWidgetsHideWarnOnceAndFindOneLater) {
    grit::LogCapture log;
    flatGround();
    spawnHud();
    seconds(3.5);  // several lookups
    EXPECT_FALSE(bar->hasPlayer());
    EXPECT_FLOAT_EQ(bar->object().getComponent<grit::CanvasGroup>()->alpha, 0);
    EXPECT_FLOAT_EQ(crosshair->opacity(), 0);
    EXPECT_EQ(log.count("Crosshair on 'Crosshair': no player"), 1);
    EXPECT_EQ(log.count("PlayerHealthBar on 'HealthBar': no player"), 1);
    EXPECT_EQ(log.count("ShotDirection on 'ShotDirection': no player"), 1);

    spawnArmed();
    select(Pistol);
    seconds(1.1);  // the next lookup
    EXPECT_EQ(bar->Player.get(), player);
    EXPECT_EQ(crosshair->Player.get(), player);
    EXPECT_TRUE(crosshair->shown());
    EXPECT_FLOAT_EQ(bar->object().getComponent<grit::CanvasGroup>()->alpha, 1);
    EXPECT_EQ(log.count("no player"), 3);
}

TEST_F(HudScene, WidgetsWithoutTheirImagesKeepWorkingAndWarnOnce) {
    grit::LogCapture log;
    flatGround();
    spawnArmed();
    grit::SceneObject& root = canvas();
    auto& c = engine.createObject("BareCrosshair", &root).addComponent<Crosshair>();
    auto& b = engine.createObject("BareBar", &root).addComponent<PlayerHealthBar>();
    b.MaxHealth = 0;  // not a valid setting: a full bar is 100 then
    Weapon& w = select(Pistol);
    w.Shot();
    player->Health = 50;
    seconds(2);
    EXPECT_TRUE(c.shown());
    EXPECT_GT(c.gap(), c.RestGap);
    EXPECT_NEAR(b.fill(), 0.5f, 1e-3);
    EXPECT_EQ(log.count("Crosshair on 'BareCrosshair': no tick Top, Bottom, Left, Right"), 1);
    EXPECT_EQ(log.count("PlayerHealthBar on 'BareBar': no Fill image"), 1);
    EXPECT_EQ(log.count("MaxHealth must be above 0"), 1);
}

}  // namespace
}  // namespace game::test
