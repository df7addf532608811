// Humanoid bone names and the map that finds them on a skeleton.
#include "engine/anim/humanoid.h"

#include <deque>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace grit {

namespace {
// Turns humanoid bones into names and back, gives a bone's fixed parent, and finds the bones on
// the skeleton below the map's object. This table is indexed by enum value, so its order must
// match HumanoidBone entry for entry. A lookup by string goes through the enum first and then
// through found_, which is filled on first use and kept until rebind() clears bound_.
constexpr std::array<const char*, kHumanoidBoneCount> kNames = {
    "Hips",          "Spine",         "Chest",         "UpperChest",   "Neck",
    "Head",          "LeftShoulder",  "RightShoulder", "LeftUpperArm", "RightUpperArm",
    "LeftLowerArm",  "RightLowerArm", "LeftHand",      "RightHand",    "LeftUpperLeg",
    "RightUpperLeg", "LeftLowerLeg",  "RightLowerLeg", "LeftFoot",     "RightFoot",
    "LeftToes",      "RightToes",     "LeftEye",       "RightEye"};
}  // namespace

const char* humanoidBoneName(HumanoidBone bone) {
    int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanoidBoneCount ? kNames[static_cast<size_t>(i)] : "?";
}

// Linear search with an exact, case-sensitive match: "LeftFoot" is found, "leftfoot" gives
// nullopt.
std::optional<HumanoidBone> humanoidBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanoidBoneCount; ++i)
        if (name == kNames[static_cast<size_t>(i)]) return static_cast<HumanoidBone>(i);
    return std::nullopt;
}

// Looks at no skeleton, so the parent it names may be absent from a given character. A value
// outside the enum falls through the switch to nullopt, just like Hips.
std::optional<HumanoidBone> humanoidParent(HumanoidBone bone) {
    using B = HumanoidBone;
    switch (bone) {
        case B::Hips:
            return std::nullopt;
        case B::Spine:
            return B::Hips;
        case B::Chest:
            return B::Spine;
        case B::UpperChest:
            return B::Chest;
        case B::Neck:
            return B::UpperChest;
        case B::Head:
            return B::Neck;
        case B::LeftShoulder:
        case B::RightShoulder:
            return B::UpperChest;
        case B::LeftUpperArm:
            return B::LeftShoulder;
        case B::RightUpperArm:
            return B::RightShoulder;
        case B::LeftLowerArm:
            return B::LeftUpperArm;
        case B::RightLowerArm:
            return B::RightUpperArm;
        case B::LeftHand:
            return B::LeftLowerArm;
        case B::RightHand:
            return B::RightLowerArm;
        case B::LeftUpperLeg:
        case B::RightUpperLeg:
            return B::Hips;
        case B::LeftLowerLeg:
            return B::LeftUpperLeg;
        case B::RightLowerLeg:
            return B::RightUpperLeg;
        case B::LeftFoot:
            return B::LeftLowerLeg;
        case B::RightFoot:
            return B::RightLowerLeg;
        case B::LeftToes:
            return B::LeftFoot;
        case B::RightToes:
            return B::RightFoot;
        case B::LeftEye:
        case B::RightEye:
            return B::Head;
    }
    return std::nullopt;
}

void HumanoidMap::rebind() {
    bound_ = false;
    bindIfNeeded();
}

void HumanoidMap::bindIfNeeded() {
    if (bound_) return;
    // Set before the work, so the search runs once even if some bones are missing; a bone added
    // later stays unfound until rebind().
    bound_ = true;
    ++generation_;
    found_.fill(Ref<SceneObject>());
    for (const auto& e : bones) {
        auto b = humanoidBoneFromName(e.bone);
        if (!b) {
            log::warning("HumanoidMap on '" + object().name() + "': unknown bone name '" + e.bone +
                         "' ignored");
            continue;
        }
        // A later entry for the same bone replaces an earlier one. An entry with a null object
        // leaves the slot empty, so the search below can still fill it.
        found_[static_cast<size_t>(*b)] = e.object;
    }
    // Breadth first, so a bone nearer the root wins over a deeper namesake.
    std::deque<SceneObject*> queue(object().children().begin(), object().children().end());
    while (!queue.empty()) {
        SceneObject* o = queue.front();
        queue.pop_front();
        if (auto b = humanoidBoneFromName(o->name())) {
            // Only an empty slot is filled, which keeps explicit entries ahead of the search and
            // the first match ahead of deeper ones.
            auto& slot = found_[static_cast<size_t>(*b)];
            if (!slot) slot = o;
        }
        for (SceneObject* c : o->children())
            queue.push_back(c);
    }
}

SceneObject* HumanoidMap::bone(HumanoidBone b) {
    bindIfNeeded();
    int i = static_cast<int>(b);
    // An enum value can be cast from any int, so the range is checked before it is used as an
    // index.
    if (i < 0 || i >= kHumanoidBoneCount) return nullptr;
    return found_[static_cast<size_t>(i)].get();
}

SceneObject* HumanoidMap::bone(std::string_view humanoidName) {
    auto b = humanoidBoneFromName(humanoidName);
    return b ? bone(*b) : nullptr;
}

}  // namespace grit
