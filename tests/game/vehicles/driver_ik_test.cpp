// The driver in the shipped car and on the shipped motorcycle: once seated, both hands are on
// the wheel or the grips and both feet on the pedals or the pegs, standing and driving; drawn
// offscreen from the driver's side, with a crop of the hands on the wheel that fails when they
// let go (GRITLINE_UPDATE_GOLDEN=1 rewrites the golden images after a deliberate change).
#include "engine/anim/animator.h"
#include "engine/render/components.h"
#include "tests/game/player/picture_scene.h"
#include "tests/game/vehicles/vehicle_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using grit::HumanoidBone;
using Target = grit::Ref<grit::SceneObject> Vehicle::*;

class DriverScene : public VehicleScene {
  protected:
    /// The shipped vehicle at the origin with the player seated in it for two seconds; he gets
    /// in from `side` metres to its left, inside its entry area.
    Vehicle& seated(const char* path, float side) {
        box("Ground", {0, -0.5f, 0}, {400, 1, 400});
        grit::SceneObject* o = content->instantiate(path, {0, 0.3f, 0}, Quat{});
        EXPECT_TRUE(o);
        spawnPlayer({-side, 0, 0});
        step(32);
        tap(Key::E);
        seconds(2);
        EXPECT_TRUE(player->IsDriving);
        return *o->getComponent<Vehicle>();
    }
    Vec3 bone(HumanoidBone b) const { return player->anim->bone(b)->position(); }

    struct Limb {
        HumanoidBone bone;
        Target target;
        float tolerance;
        const char* name;
    };
    static constexpr Limb kLimbs[] = {
        {HumanoidBone::LeftHand, &Vehicle::LeftHandPositionIK, 0.03f, "left hand"},
        {HumanoidBone::RightHand, &Vehicle::RightHandPositionIK, 0.03f, "right hand"},
        {HumanoidBone::LeftFoot, &Vehicle::LeftFootPositionIK, 0.05f, "left foot"},
        {HumanoidBone::RightFoot, &Vehicle::RightFootPositionIK, 0.05f, "right foot"}};

    void expectOnTargets(const Vehicle& v) const {
        for (const Limb& l : kLimbs)
            EXPECT_LT(distance(bone(l.bone), (v.*l.target)->position()), l.tolerance) << l.name;
    }
};

TEST_F(DriverScene, HandsOnTheWheelAndFeetOnThePedalsOfBothVehicles) {
    for (auto [path, side] : {std::pair{"templates/vehicles/car.json", 1.6f},
                              std::pair{"templates/vehicles/motorcycle.json", 1.0f}}) {
        SCOPED_TRACE(path);
        clearScene();
        Vehicle& v = seated(path, side);
        {
            SCOPED_TRACE("standing");
            expectOnTargets(v);
        }
        keyDown(Key::W);
        keyDown(Key::D);
        seconds(1.5);
        ASSERT_GT(v.object().position().length(), 2) << "on the move";
        {
            SCOPED_TRACE("driving through a bend");
            expectOnTargets(v);
        }
        keyUp(Key::D);
        keyUp(Key::W);
    }
}

class DriverPicture : public PictureScene<DriverScene> {};

TEST_F(DriverPicture, HandsOnTheCarsWheelAndTheMotorcyclesGrips) {
    struct Case {
        const char* path;
        float side;
        Vec3 eye;  // in the vehicle's space, on the driver's side
        const char* golden;
    };
    const Case cases[] = {
        {"templates/vehicles/car.json", 1.6f, {-3.5f, 1.8f, 2.2f}, "driver_car"},
        {"templates/vehicles/motorcycle.json", 1.0f, {-3.5f, 1.8f, 2.2f}, "driver_motorcycle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        clearScene();
        Vehicle& v = seated(c.path, c.side);
        auto& floor = engine.createObject("Floor").addComponent<grit::render::MeshRenderer>();
        floor.mesh = "plane";
        floor.color = grit::Color(0.55f, 0.58f, 0.52f);
        floor.object().setLocalScale({10, 1, 10});
        const grit::SceneObject& root = v.object();
        const Vec3 hands =
            (v.LeftHandPositionIK->position() + v.RightHandPositionIK->position()) * 0.5f;
        grit::render::Camera& view =
            viewFrom(root.position() + root.rotation() * c.eye, hands + Vec3{0, -0.2f, -0.2f});
        cam->mCamera->setEnabled(false);
        step();
        grit::render::Image img;
        render->capture(img);
        EXPECT_TRUE(grit::test::hasDetail(img, 40));
        EXPECT_TRUE(grit::test::matchesGolden(img, c.golden));
        const Vec3 at = view.worldToScreen(hands, kWidth, kHeight);
        const std::vector<grit::test::GoldenCrop> crop = {{"the hands on the wheel",
                                                           static_cast<int>(at.x) - 60,
                                                           static_cast<int>(at.y) - 40, 120, 80}};
        EXPECT_TRUE(grit::test::cropsMatchGolden(img, c.golden, crop));

        // Without the hands' targets the arms keep the clip's pose: the crop sees it.
        const grit::Ref<grit::SceneObject> left = v.LeftHandPositionIK,
                                           right = v.RightHandPositionIK;
        v.LeftHandPositionIK = nullptr;
        v.RightHandPositionIK = nullptr;
        step();
        render->capture(img);
        EXPECT_FALSE(grit::test::cropsMatchGolden(img, c.golden, crop))
            << "the crop does not see the hands let go of the wheel";
        v.LeftHandPositionIK = left;
        v.RightHandPositionIK = right;
    }
}

}  // namespace
}  // namespace game::test
