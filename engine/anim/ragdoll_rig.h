#pragma once
// Ragdoll rig assets: which humanoid bones carry a body when the character goes limp, the
// primitive and mass of each, and the joint that ties it to its parent bone with its limits.
// Stored as JSON ("gritline-ragdoll"); the ragdoll component builds the bodies from it.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/humanoid.h"
#include "engine/math/vec.h"

namespace grit {

enum class RagdollShape : int { Box = 0, Capsule = 1, Sphere = 2 };
enum class RagdollJointKind : int { ConeTwist = 0, Hinge = 1 };

struct RagdollJointDef {
    RagdollJointKind kind = RagdollJointKind::ConeTwist;
    /// Twist or hinge axis, and the first swing axis (where the hinge's 0 points), in the
    /// bone's local space.
    Vec3 axis{0, 1, 0};
    Vec3 secondaryAxis{0, 0, 1};
    /// Cone-twist limits in degrees.
    float swing1 = 30, swing2 = 30, twist = 20;
    /// Hinge range in degrees.
    float low = -90, high = 90;
};

struct RagdollBoneDef {
    HumanoidBone bone = HumanoidBone::Hips;
    /// The rig bone this one hangs from; none for the first (the root of the rig).
    bool hasParent = false;
    HumanoidBone parent = HumanoidBone::Hips;
    RagdollShape shape = RagdollShape::Capsule;
    /// Shape centre in the bone's local space.
    Vec3 center;
    /// Box: full sizes; capsule (along the bone's y): radius and height (caps included);
    /// sphere: radius.
    Vec3 size{0.2f, 0.2f, 0.2f};
    float radius = 0.05f;
    float height = 0.3f;
    float mass = 1;
    RagdollJointDef joint;
};

struct RagdollRigAsset {
    std::string asset;  // content path, for messages
    /// Physics layer the bones are put on.
    int layer = 13;
    /// Bones, each after its parent.
    std::vector<RagdollBoneDef> bones;
    const RagdollBoneDef* find(HumanoidBone b) const;
};

/// Parses and validates a rig; null with `error` ("<asset>: <entry>: <fault>") on failure.
std::shared_ptr<RagdollRigAsset> parseRagdollRig(const nlohmann::json& j,
                                                 const std::string& asset, std::string& error);
std::shared_ptr<RagdollRigAsset> parseRagdollRigText(const std::string& text,
                                                     const std::string& asset,
                                                     std::string& error);
/// The file form of a rig (the content generator writes it).
nlohmann::json ragdollRigToJson(const RagdollRigAsset& rig);

}  // namespace grit
