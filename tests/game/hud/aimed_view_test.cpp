// The aimed view of each gun on the shooting range, drawn offscreen: the sight lines up with the
// crosshair, so the crosshair's neighbourhood shows the range and not the gun, the gun keeps to a
// small lower part of the view, and the flash of an aimed shot does not swamp it. The rifle's
// aimed view at a target is a golden frame (GRITLINE_UPDATE_GOLDEN=1 rewrites it).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/render/components.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"
#include "game/player/weapon.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using grit::render::Image;

/// Share of the pixels in the rectangle [x0, x1) x [y0, y1) (rows from the top) that differ
/// between two pictures of the same size.
double differingShare(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    int differ = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = a.at(x, y);
            const uint8_t* q = b.at(x, y);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(p[c]) - int(q[c])) > 24) {
                    ++differ;
                    break;
                }
        }
    return double(differ) / double((x1 - x0) * (y1 - y0));
}

class AimedView : public ScreenshotTest<640, 360> {
  protected:
    /// On the range's firing line with `gun` in hand, aiming and settled.
    ThirdPersonController& aimWith(const std::string& gun) {
        load("ShootingRange");
        frames(8);
        ThirdPersonController* p = engine.findFirst<ThirdPersonController>();
        EXPECT_TRUE(p);
        p->object().setPosition({0.5f, 0, 8.4f});
        for (int i = 0; i < 6 && !(p->WeaponInUse && p->WeaponInUse->WeaponName == gun); ++i)
            p->_NextWeapon();
        EXPECT_TRUE(p->WeaponInUse && p->WeaponInUse->WeaponName == gun) << gun;
        frames(40);
        p->IsAiming = true;
        frames(60);
        return *p;
    }

    /// The 3D view drawn now, and again with the renderers under `hidden` switched off.
    void drawWithAndWithout(grit::SceneObject& hidden, Image& with, Image& without) {
        renderer->render(engine);
        with = shot();
        std::vector<grit::Component*> drawn;
        collectDrawn(hidden, drawn);
        for (grit::Component* c : drawn)
            c->setEnabled(false);
        renderer->render(engine);
        without = shot();
        for (grit::Component* c : drawn)
            c->setEnabled(true);
    }
    static void collectDrawn(grit::SceneObject& o, std::vector<grit::Component*>& out) {
        for (const auto& c : o.components())
            if (dynamic_cast<grit::render::MeshRenderer*>(c.get()) ||
                dynamic_cast<grit::render::Billboard*>(c.get()) ||
                dynamic_cast<grit::render::ParticleSystem*>(c.get()))
                out.push_back(c.get());
        for (grit::SceneObject* child : o.children())
            collectDrawn(*child, out);
    }
};

class AimedViewOfEachGun : public AimedView, public ::testing::WithParamInterface<const char*> {};

TEST_P(AimedViewOfEachGun, TheCrosshairSeesTheRangeAndTheGunKeepsLow) {
    ThirdPersonController& p = aimWith(GetParam());
    Weapon& gun = *p.WeaponInUse.get();
    // The player with everything held: arms reaching for the gun block the view as well.
    Image with, without;
    drawWithAndWithout(p.object(), with, without);
    const int w = with.width, h = with.height;
    // 50 x 50 here is the 100 x 100 round the crosshair of a 1280 x 720 screen.
    const double centre =
        differingShare(with, without, w / 2 - 25, h / 2 - 25, w / 2 + 25, h / 2 + 25);
    const double top = differingShare(with, without, 0, 0, w, h / 2);
    const double whole = differingShare(with, without, 0, 0, w, h);
    // A scoped gun is looked through: the camera sits ahead of it and the scope's picture
    // frames the view, so neither the gun nor its flash is in the lens.
    const bool scoped = gun.AimMode == Weapon::WeaponAimMode::Scope && !gun.ScopeTexture.empty();
    EXPECT_LE(centre, 0.02) << "the gun covers the crosshair";
    EXPECT_LE(top, 0.005) << "the gun rises into the view";
    if (scoped) {
        EXPECT_EQ(whole, 0) << "the scoped gun shows through its own lens";
    } else {
        EXPECT_GT(whole, 0.003) << "the gun is not in view at all";
    }
    EXPECT_LE(whole, 0.12) << "the gun fills the view";

    // An aimed shot: its flash stays a small part of the view.
    gun.Shot();
    frames(1);
    grit::SceneObject* flash = nullptr;
    for (grit::SceneObject* c : gun.object().children())
        if (c->getComponentInChildren<grit::render::Billboard>()) flash = c;
    ASSERT_TRUE(flash) << "the shot made no flash";
    drawWithAndWithout(*flash, with, without);
    const double flashShare = differingShare(with, without, 0, 0, w, h);
    if (!scoped) {
        EXPECT_GT(flashShare, 0) << "no flash to see";
    }
    EXPECT_LE(flashShare, 0.03) << "the flash swamps the view";
}

INSTANTIATE_TEST_SUITE_P(Guns, AimedViewOfEachGun,
                         ::testing::Values("Pistol", "Rifle", "Shotgun", "Sniper"));

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(AimedView, TheRifleAimedAtATargetHasItUnderTheCrosshair) {
    ThirdPersonController& p = aimWith("Rifle");
    CamPivotController& rig = *engine.findFirst<CamPivotController>();
    const grit::Vec3 bull = need("Range/Target_10m/Model/Bull").position();
    // The camera rides on the gun, which follows the view: turn twice to settle on the bull.
    for (int pass = 0; pass < 2; ++pass) {
        const grit::Vec3 d = bull - rig.mCamera->object().position();
        rig.rotY = std::atan2(d.x, d.z) * 57.29578f;
        rig.rotX = rig.rotxtarget = -std::atan2(d.y, std::hypot(d.x, d.z)) * 57.29578f;
        frames(30);
    }
    ASSERT_TRUE(p.IsAiming);
    const Image img = shot();
    // The bull's yellow and the ring's red fill the crosshair's gap.
    int red = 0, yellow = 0;
    for (int y = img.height / 2 - 6; y < img.height / 2 + 6; ++y)
        for (int x = img.width / 2 - 6; x < img.width / 2 + 6; ++x) {
            const uint8_t* c = img.at(x, y);
            red += c[0] > 150 && c[1] < 90 && c[2] < 90;
            yellow += c[0] > 180 && c[1] > 150 && c[2] < 90;
        }
    EXPECT_GT(red + yellow, 40) << "no target under the crosshair";
    EXPECT_TRUE(grit::test::matchesGolden(img, "hud_rifle_aimed_at_target"));
}

}  // namespace
}  // namespace game::test
