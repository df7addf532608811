// The shooting range drawn offscreen in the middle of a rifle burst: the muzzle flash at the gun
// and the opened crosshair at the centre, against golden images on a desktop 16:9 screen and a
// phone's 19.5:9 one (GRITLINE_UPDATE_GOLDEN=1 rewrites them after a deliberate change; a
// mismatch leaves the frame beside the test binary).
#include "engine/render/shader.h"
#include "game/hud/crosshair.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

/// The square of `size` pixels around the picture's centre.
grit::render::Image centre(const grit::render::Image& img, int size) {
    return grit::test::crop(img, (img.width - size) / 2, (img.height - size) / 2, size, size);
}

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

    /// The frame against the golden `name`, and its middle on its own: the ticks are a small
    /// share of the whole frame, so a crosshair that is missing or misplaced cannot hide in the
    /// overall tolerance.
    void matches(const std::string& name) {
        const grit::render::Image img = this->shot();
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, name));
        grit::render::Image golden;
        std::string error;
        ASSERT_TRUE(grit::render::readPng(
            std::string(GRITLINE_SOURCE_DIR) + "/tests/golden/" + name + ".png", golden, error))
            << error;
        const auto diff = grit::test::compareImages(centre(img, 64), centre(golden, 64), {});
        EXPECT_TRUE(diff.sameSize);
        EXPECT_LE(diff.share, 0.01) << diff.differing << " pixels differ in the middle";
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
