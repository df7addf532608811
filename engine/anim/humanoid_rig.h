#pragma once
// The standard primitive humanoid: bone offsets of a 1.8 m character standing with its arms
// at its sides, every bone's axes aligned with the character's (x right, y up, z forward).
// Tests, benchmarks and the content generator build the same skeleton from it.
#include <vector>

#include "engine/anim/humanoid.h"
#include "engine/math/vec.h"

namespace grit {

class Engine;
class SceneObject;

struct RigBone {
    HumanoidBone bone;
    /// Offset from the parent bone (the character root for the hips), at height 1.8 m.
    Vec3 offset;
};

/// Bones in parent-before-child order; parents follow humanoidParent().
const std::vector<RigBone>& standardHumanoidRig();

/// Creates the rig's bones as child objects of `root` (named after the bones), scaled to
/// `height`, and adds a HumanoidMap to `root`. Returns the hips.
SceneObject& buildHumanoidSkeleton(Engine& engine, SceneObject& root, float height = 1.8f);

}  // namespace grit
