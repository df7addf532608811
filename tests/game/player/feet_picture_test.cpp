// The player's feet where the ground puts them, drawn offscreen: one foot on each of two treads
// of the training ground's stairs with the body lowered to the lower one. The frame is checked
// whole and on a crop of the feet (GRITLINE_UPDATE_GOLDEN=1 rewrites the golden images after
// a deliberate change).
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/body.h"
#include "game/player/orra_foot_placement.h"
#include "tests/game/player/picture_scene.h"
#include "tests/game/player/player_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using grit::HumanoidBone;

class FeetPicture : public PictureScene<PlayerScene> {
  protected:
    grit::SceneObject& bone(HumanoidBone b) const { return *player->anim->bone(b); }
    grit::test::GoldenCrop cropAround(const grit::render::Camera& view, Vec3 at, const char* what,
                                      int w, int h) const {
        const Vec3 p = view.worldToScreen(at, kWidth, kHeight);
        return {what, static_cast<int>(p.x) - w / 2, static_cast<int>(p.y) - h / 2, w, h};
    }
};

TEST_F(FeetPicture, FeetOnTwoTreadsOfTheTrainingGroundsStairs) {
    ASSERT_NE(content->instantiate("templates/levels/level0_training.json", Vec3{}, Quat{}),
              nullptr);
    // Across the stairs near their open side, facing +x: the left foot on the 40 cm tread, the
    // right on the 20 cm one (the treads meet at z 4.6).
    const Vec3 at{-25.9f, 0.4f, 4.6f};
    spawnPlayer(at, 2);
    body().setKinematic(true);
    player->object().setPositionAndRotation(at, Quat::euler(0, 90, 0));
    seconds(3);
    const OrraFootPlacement& f = *player->object().getComponent<OrraFootPlacement>();
    ASSERT_TRUE(f.LeftHit && f.RightHit);
    EXPECT_NEAR(bone(HumanoidBone::LeftFoot).position().y, 0.4f + f.FootHeight, 0.02f);
    EXPECT_NEAR(bone(HumanoidBone::RightFoot).position().y, 0.2f + f.FootHeight, 0.02f);
    EXPECT_NEAR(f.BodyPositionOffset, -0.2f, 0.02f) << "the body lowered to the lower foot";

    const Vec3 feet = (bone(HumanoidBone::LeftFoot).position() +
                       bone(HumanoidBone::RightFoot).position()) * 0.5f;
    grit::render::Camera& view = viewFrom(feet + Vec3{2.2f, 0.7f, -0.6f}, feet + Vec3{0, 0.4f, 0});
    cam->mCamera->setEnabled(false);
    step();
    grit::render::Image img;
    render->capture(img);
    EXPECT_TRUE(grit::test::hasDetail(img, 40));
    EXPECT_TRUE(grit::test::matchesGolden(img, "feet_on_stairs"));
    EXPECT_TRUE(grit::test::cropsMatchGolden(
        img, "feet_on_stairs", {cropAround(view, feet, "the feet on two treads", 110, 80)}));
}

}  // namespace
}  // namespace game::test
