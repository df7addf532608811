// The armed player drawn offscreen from the side, each gun at the hip and the rifle and pistol
// aimed: both hands hold the gun, no forearm points up beside the head and
// the gun is not left at the hip. Each frame is checked whole and on a crop of the hands
// (GRITLINE_UPDATE_GOLDEN=1 rewrites the golden images after a deliberate change).
#include <gtest/gtest.h>

#include "engine/render/components.h"
#include "tests/game/player/picture_scene.h"
#include "tests/game/player/weapons_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using grit::HumanoidBone;

class HeldWeaponPicture : public PictureScene<WeaponScene> {
  protected:
    /// A camera on the player's right, looking at the chest.
    void sideCamera() {
        const Vec3 chest = position() + Vec3{0, 1.25f, 0.25f};
        side_ = &viewFrom(chest + Vec3{2.4f, 0.15f, 0}, chest);
    }

    grit::render::Camera* side_ = nullptr;
};

TEST_F(HeldWeaponPicture, EveryGunIsHeldInBothHandsAtTheHipAndAimed) {
    flatGround();
    auto& floor = engine.createObject("Floor").addComponent<grit::render::MeshRenderer>();
    floor.mesh = "plane";
    floor.color = grit::Color(0.55f, 0.58f, 0.52f);
    floor.object().setLocalScale({4, 1, 4});
    spawnArmed();
    sideCamera();
    struct Case {
        Gun gun;
        bool aimed;
        const char* golden;
    };
    const Case cases[] = {
        {Rifle, false, "held_rifle_hip"},     {Rifle, true, "held_rifle_aimed"},
        {Pistol, false, "held_pistol_hip"},   {Pistol, true, "held_pistol_aimed"},
        {Shotgun, false, "held_shotgun_hip"}, {Sniper, false, "held_sniper_hip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        // Nothing is drawn while the hands settle (no live camera): the software renderer is slow.
        side_->setEnabled(false);
        cam->mCamera->setEnabled(false);
        Weapon& gun = select(c.gun);
        player->IsAiming = c.aimed;
        step(60);
        side_->setEnabled(true);
        step();
        // Both hands at the gun, below the chin: no forearm raised beside the head.
        const grit::SceneObject& head = *player->anim->bone(HumanoidBone::Head);
        for (HumanoidBone hand : {HumanoidBone::RightHand, HumanoidBone::LeftHand}) {
            const grit::SceneObject& h = *player->anim->bone(hand);
            EXPECT_LT(h.position().y, head.position().y - 0.15f) << "a hand beside the head";
            EXPECT_LT(distance(h.position(), gun.object().position()), 0.35f)
                << "a hand away from the gun";
        }
        EXPECT_GT(gun.object().position().y, position().y + 1.1f) << "the gun at the hip";
        grit::render::Image img;
        render->capture(img);
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, c.golden));
        const Vec3 hands = side_->worldToScreen(gun.object().position(), kWidth, kHeight);
        EXPECT_TRUE(
            grit::test::cropsMatchGolden(img, c.golden,
                                         {{"hands on the gun", static_cast<int>(hands.x) - 50,
                                           static_cast<int>(hands.y) - 35, 100, 70}}));
    }
}

}  // namespace
}  // namespace game::test
