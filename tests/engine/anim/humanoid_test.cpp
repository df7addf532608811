/*
 * Checks how HumanoidMap ties humanoid bones to scene objects on a rig made by
 * buildHumanoidSkeleton. Bones are found by name unless an explicit entry overrides them, and
 * edited entries are followed by rebind. The rig's size and its parent links are compared with the
 * standard rig's own tables.
 */
#include <gtest/gtest.h>

#include "tests/engine/anim/anim_fixture.h"

using namespace grit;
using grit::test::AnimFixture;

namespace {

TEST(HumanoidMapTest, FindsBonesByNameAndHonoursExplicitEntries) {
    AnimFixture f;
    Engine& e = f.engine;
    SceneObject& root = e.createObject("Rig");
    buildHumanoidSkeleton(e, root);
    // A deeper namesake does not steal the bone; an explicit entry wins over the name.
    SceneObject& decoy =
        e.createObject("Head", root.findChild("Hips/Spine/Chest/UpperChest/Neck/Head"));
    SceneObject& prop = e.createObject("HelmetPivot", &root);
    HumanoidMap& map = *root.getComponent<HumanoidMap>();
    EXPECT_EQ(map.bone(HumanoidBone::Head)->parent()->name(), "Neck");
    EXPECT_NE(map.bone(HumanoidBone::Head), &decoy);
    EXPECT_EQ(map.bone("LeftFoot")->path(), "Rig/Hips/LeftUpperLeg/LeftLowerLeg/LeftFoot");
    EXPECT_EQ(map.bone("Tail"), nullptr);

    LogCapture log;
    map.bones = {{"Head", Ref<SceneObject>(&prop)}, {"Antenna", Ref<SceneObject>(&prop)}};
    // The entries were replaced after the map had bound its bones, so it has to bind again. The
    // unknown 'Antenna' is logged and does not stop 'Head' from taking effect.
    map.rebind();
    EXPECT_EQ(map.bone(HumanoidBone::Head), &prop);
    EXPECT_TRUE(log.contains("unknown bone name 'Antenna'"));
}

TEST(HumanoidMapTest, RigIsScaledToTheHeightAsked) {
    AnimFixture f;
    SceneObject& root = f.engine.createObject("Tall");
    buildHumanoidSkeleton(f.engine, root, 2.0f);
    HumanoidMap& map = *root.getComponent<HumanoidMap>();
    // The hips sit at 0.95 on a rig 1.8 high, so at height 2 they move to about 1.056, and the
    // foot from 0.06 to about 0.067.
    EXPECT_NEAR(map.bone(HumanoidBone::Hips)->position().y, 0.95f * 2 / 1.8f, 1e-5);
    EXPECT_NEAR(map.bone(HumanoidBone::LeftFoot)->position().y, 0.06f * 2 / 1.8f, 1e-5);
    // Every bone's parent is the bone humanoidParent names.
    for (const RigBone& b : standardHumanoidRig()) {
        auto parent = humanoidParent(b.bone);
        SceneObject* o = map.bone(b.bone);
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->parent(), parent ? map.bone(*parent) : &root) << humanoidBoneName(b.bone);
    }
}

}  // namespace
