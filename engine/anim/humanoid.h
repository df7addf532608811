#pragma once
// The humanoid bone names and the component that maps them onto a skeleton of child objects.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace grit {

enum class HumanoidBone : int {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    LeftShoulder,
    RightShoulder,
    LeftUpperArm,
    RightUpperArm,
    LeftLowerArm,
    RightLowerArm,
    LeftHand,
    RightHand,
    LeftUpperLeg,
    RightUpperLeg,
    LeftLowerLeg,
    RightLowerLeg,
    LeftFoot,
    RightFoot,
    LeftToes,
    RightToes,
    LeftEye,
    RightEye,
};
constexpr int kHumanoidBoneCount = 24;

const char* humanoidBoneName(HumanoidBone bone);
std::optional<HumanoidBone> humanoidBoneFromName(std::string_view name);
/// The nearest mapped-able bone above `bone` in the standard hierarchy (Hips has none).
std::optional<HumanoidBone> humanoidParent(HumanoidBone bone);

/// One explicit entry of a HumanoidMap: which object plays which bone.
struct HumanoidBoneEntry {
    std::string bone;
    Ref<SceneObject> object;
    static void reflect(StructFields<HumanoidBoneEntry>& f) {
        f.field("bone", &HumanoidBoneEntry::bone).field("object", &HumanoidBoneEntry::object);
    }
};

/// Names the bones of the skeleton under its object. Bones not listed in `bones` are found
/// by name: the first descendant called exactly like the bone ("Hips", "LeftFoot", ...).
class HumanoidMap : public Component {
  public:
    /// Explicit bone objects; they win over the by-name search.
    std::vector<HumanoidBoneEntry> bones;

    static void reflect(TypeBuilder<HumanoidMap>& t) { t.field("bones", &HumanoidMap::bones); }

    /// The bone's object, or null when the skeleton has none (or it was destroyed).
    SceneObject* bone(HumanoidBone b);
    SceneObject* bone(std::string_view humanoidName);
    /// Finds the bones again (after the skeleton was rebuilt).
    void rebind();
    /// Bumped by every rebind, so users of the map know to look again.
    int generation() const { return generation_; }

  private:
    void bindIfNeeded();
    std::array<Ref<SceneObject>, kHumanoidBoneCount> found_{};
    bool bound_ = false;
    int generation_ = 0;
};

}  // namespace grit
