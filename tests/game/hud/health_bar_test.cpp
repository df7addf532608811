// The health bar in the shipped HUD: the fill eases towards health / MaxHealth (a few frames,
// never at once), a loss flashes the lost part red, healing does not, and death empties it.
#include "tests/game/hud/hud_fixture.h"

namespace game::test {
namespace {

TEST_F(HudScene, HealthBarEasesTowardsTheHealthAndFlashesOnLoss) {
    flatGround();
    spawnArmed();
    spawnHud();
    step(2);
    ASSERT_TRUE(bar->hasPlayer());
    EXPECT_FLOAT_EQ(bar->fill(), 1) << "starts at the health it finds, not animating";
    EXPECT_FLOAT_EQ(barImage("Flash").color.a, 0);

    struct Case {
        float health, share;
        bool flash;
    } cases[] = {
        {35, 0.35f, true}, {80, 0.8f, false}, {250, 1, false},
        {60, 0.6f, true},  {-30, 0, true},  // dies: final, and the bar empties
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        const float before = bar->fill();
        player->Health = c.health;
        step();
        EXPECT_FLOAT_EQ(bar->targetFill(), c.share);
        EXPECT_NE(bar->fill(), c.share) << "eases, not at once";
        if (c.share < before)
            EXPECT_LT(bar->fill(), before);
        else
            EXPECT_GT(bar->fill(), before);
        const grit::Image& flash = barImage("Flash");
        if (c.flash) {
            EXPECT_GT(flash.color.a, 0.9f);
            EXPECT_FLOAT_EQ(flash.fillAmount, before) << "the flash covers the lost part";
        } else {
            EXPECT_FLOAT_EQ(flash.color.a, 0);
        }
        seconds(1);
        EXPECT_NEAR(bar->fill(), c.share, 1e-3);
        EXPECT_NEAR(barImage("Fill").fillAmount, c.share, 1e-3);
        EXPECT_FLOAT_EQ(flash.color.a, 0) << "the flash has faded";
    }
    EXPECT_TRUE(player->IsDead);
    player->Health = 100;  // death is final: the bar stays empty
    seconds(1);
    EXPECT_NEAR(bar->fill(), 0, 1e-4);
}

}  // namespace
}  // namespace game::test
