// The shooting range drawn offscreen in the middle of a rifle burst: the muzzle flash at the gun,
// the opened crosshair at the centre and the health bar, against golden images on a desktop 16:9
// screen and a phone's 19.5:9 one (GRITLINE_UPDATE_GOLDEN=1 rewrites them after a deliberate
// change; a mismatch leaves the frame beside the test binary).
#include "engine/render/shader.h"
#include "game/hud/crosshair.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

template <int kWidth, int kHeight>
class HudScreenshot : public ScreenshotTest<kWidth, kHeight> {
  protected:
    using Base = ScreenshotTest<kWidth, kHeight>;
    using Base::engine;
    using Base::frames;
    using Base::load;

    /// The range from the firing line, one frame after the fifth shot of a rifle burst.
    void burst() {
        load("ShootingRange");
        frames(8);
        ThirdPersonController* player = engine.template findFirst<ThirdPersonController>();
        ASSERT_TRUE(player);
        // From the punch wall to the firing line, facing down the range.
        player->object().setPosition({0.5f, 0, 8.4f});
        player->_NextWeapon();
        player->_NextWeapon();  // the rifle
        frames(40);
        Weapon* rifle = player->WeaponInUse.get();
        ASSERT_TRUE(rifle);
        ASSERT_EQ(rifle->WeaponName, "Rifle");
        for (int shot = 0; shot < 4; ++shot) {
            rifle->Shot();
            frames(6);
        }
        rifle->Shot();
        frames(1);
        const Crosshair* crosshair = engine.template findFirst<Crosshair>();
        ASSERT_TRUE(crosshair);
        EXPECT_FLOAT_EQ(crosshair->opacity(), 1);
        EXPECT_GT(crosshair->gap(), crosshair->RestGap * 2) << "the burst opened it";
    }

    /// The frame against the golden `name`, and each feature of the HUD moment on its own: each
    /// is a small share of the frame, so one that is missing or misplaced could hide in the
    /// whole frame's tolerance (hidden, each changes 5 to 82 % of its crop).
    void matches(const std::string& name) {
        const grit::render::Image img = this->shot();
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, name));
        // The view is centred: a wider screen moves the scene's features sideways.
        const int dx = (kWidth - 640) / 2;
        EXPECT_TRUE(grit::test::cropsMatchGolden(
            img, name,
            {{"crosshair", (kWidth - 64) / 2, (kHeight - 64) / 2, 64, 64},
             {"muzzle flash", 256 + dx, 232, 54, 66},
             {"character's head", 215 + dx, 197, 40, 46},
             {"health bar", 12, 12, 142, 12}}));
    }
};

using DesktopHudShot = HudScreenshot<640, 360>;
using PhoneHudShot = HudScreenshot<780, 360>;

TEST_F(DesktopHudShot, ShootingRangeMidBurstShowsTheMuzzleFlashAndTheCrosshair) {
    burst();
    matches("hud_range_mid_burst");
}

TEST_F(PhoneHudShot, ShootingRangeMidBurstShowsTheMuzzleFlashAndTheCrosshair) {
    burst();
    matches("hud_range_mid_burst_phone");
}

}  // namespace
}  // namespace game::test
