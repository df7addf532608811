// Building the standard primitive humanoid rig.
#include "engine/anim/humanoid_rig.h"

#include <array>

#include "engine/core/engine.h"

namespace grit {

// Holds the bone offsets of the standard humanoid and builds scene objects from them. The table is
// created on the first call and shared afterwards; buildHumanoidSkeleton() walks it once, front to
// back, so a parent must stand before its children.
const std::vector<RigBone>& standardHumanoidRig() {
    using B = HumanoidBone;
    static const std::vector<RigBone> rig = {
        {B::Hips, {0, 0.95f, 0}},
        {B::Spine, {0, 0.1f, 0}},
        {B::Chest, {0, 0.14f, 0}},
        {B::UpperChest, {0, 0.14f, 0}},
        {B::Neck, {0, 0.15f, 0}},
        {B::Head, {0, 0.09f, 0}},
        {B::LeftEye, {-0.035f, 0.07f, 0.09f}},
        {B::RightEye, {0.035f, 0.07f, 0.09f}},
        {B::LeftShoulder, {-0.05f, 0.1f, 0}},
        {B::LeftUpperArm, {-0.13f, 0, 0}},
        {B::LeftLowerArm, {0, -0.28f, 0}},
        {B::LeftHand, {0, -0.26f, 0}},
        {B::RightShoulder, {0.05f, 0.1f, 0}},
        {B::RightUpperArm, {0.13f, 0, 0}},
        {B::RightLowerArm, {0, -0.28f, 0}},
        {B::RightHand, {0, -0.26f, 0}},
        {B::LeftUpperLeg, {-0.1f, -0.05f, 0}},
        {B::LeftLowerLeg, {0, -0.42f, 0}},
        {B::LeftFoot, {0, -0.42f, 0}},
        {B::LeftToes, {0, -0.05f, 0.13f}},
        {B::RightUpperLeg, {0.1f, -0.05f, 0}},
        {B::RightLowerLeg, {0, -0.42f, 0}},
        {B::RightFoot, {0, -0.42f, 0}},
        {B::RightToes, {0, -0.05f, 0.13f}},
    };
    return rig;
}

SceneObject& buildHumanoidSkeleton(Engine& engine, SceneObject& root, float height) {
    // Offsets are for 1.8 m, so a height of 0.9 gives k = 0.5 and puts the hips at 0.475 instead
    // of 0.95.
    const float k = height / 1.8f;
    std::array<SceneObject*, kHumanoidBoneCount> made{};
    for (const RigBone& b : standardHumanoidRig()) {
        auto parent = humanoidParent(b.bone);
        // Relies on the table order: a child listed before its parent would read a null entry
        // here.
        SceneObject* p = parent ? made[static_cast<size_t>(*parent)] : &root;
        SceneObject& o = engine.createObject(humanoidBoneName(b.bone), p);
        o.setLocalPosition(b.offset * k);
        made[static_cast<size_t>(b.bone)] = &o;
    }
    // A map already on the root is kept and not rebound here; if it was bound earlier, it needs
    // rebind() to see the new bones.
    if (!root.getComponent<HumanoidMap>()) root.addComponent<HumanoidMap>();
    return *made[static_cast<size_t>(HumanoidBone::Hips)];
}

}  // namespace grit
