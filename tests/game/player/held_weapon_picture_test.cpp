// The armed player drawn offscreen from the side, the rifle at the hip and aimed: both hands
// hold it, the forearms do not point up beside the head and the gun is not left at the hip.
// Each frame is checked whole and on a crop of the hands (GRITLINE_UPDATE_GOLDEN=1 rewrites the
// golden images after a deliberate change).
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/components.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "tests/engine/render/gl_fixture.h"
#include "tests/game/player/weapons_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using grit::HumanoidBone;

constexpr int kWidth = 320, kHeight = 240;

class HeldWeaponPicture : public WeaponScene {
  protected:
    static void SetUpTestSuite() {
        std::string error;
        window_ = grit::test::offscreenWindow(kWidth, kHeight, error);
        if (!window_) error_ = error;
    }
    static void TearDownTestSuite() { window_.reset(); }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no offscreen GL here: " << error_;
        WeaponScene::SetUp();
        render->setTargetSize(kWidth, kHeight);
        render->setShadowMapSize(1024);
    }
    uint32_t extraParts() const override { return grit::kRenderPart; }

    /// A camera on the player's right, looking at the chest, drawing over the player's own.
    void sideCamera() {
        grit::SceneObject& o = engine.createObject("Side Camera");
        const Vec3 chest = position() + Vec3{0, 1.25f, 0.25f};
        o.setPosition(chest + Vec3{2.4f, 0.15f, 0});
        o.lookAt(chest);
        auto& c = o.addComponent<grit::render::Camera>();
        c.fieldOfView = 40;
        c.depth = 100;
        side_ = &c;
        grit::SceneObject& sun = engine.createObject("Sun");
        sun.setRotation(Quat::euler(50, -60, 0));
        sun.addComponent<grit::render::Light>();
    }
    /// Where a world point lands in the side camera's picture.
    Vec3 onScreen(Vec3 world) const {
        return side_->worldToScreen(world, kWidth, kHeight);
    }

    grit::render::Camera* side_ = nullptr;
    static inline std::unique_ptr<grit::Window> window_;
    static inline std::string error_;
};

TEST_F(HeldWeaponPicture, TheRifleIsHeldInBothHandsAtTheHipAndAimed) {
    flatGround();
    spawnArmed();
    struct Case {
        bool aimed;
        const char* golden;
    };
    for (const Case c : {Case{false, "held_rifle_hip"}, Case{true, "held_rifle_aimed"}}) {
        SCOPED_TRACE(c.golden);
        Weapon& rifle = select(Rifle);
        player->IsAiming = c.aimed;
        step(90);
        if (!side_) sideCamera();
        step(1);
        // Both hands at the rifle and under the shoulders' height: no forearm raised by the head.
        const grit::SceneObject& head = *player->anim->bone(HumanoidBone::Head);
        for (HumanoidBone hand : {HumanoidBone::RightHand, HumanoidBone::LeftHand}) {
            const grit::SceneObject& h = *player->anim->bone(hand);
            EXPECT_LT(h.position().y, head.position().y - 0.15f) << "a hand beside the head";
            EXPECT_LT(distance(h.position(), rifle.object().position()), 0.6f)
                << "a hand away from the rifle";
        }
        EXPECT_GT(rifle.object().position().y, position().y + 1.0f) << "the rifle at the hip";
        grit::render::Image img;
        render->capture(img);
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, c.golden));
        const Vec3 hands = onScreen(rifle.object().position());
        EXPECT_TRUE(grit::test::cropsMatchGolden(
            img, c.golden,
            {{"hands on the rifle", static_cast<int>(hands.x) - 50, static_cast<int>(hands.y) - 35,
              100, 70}}));
    }
}

}  // namespace
}  // namespace game::test
