#pragma once
// Animation clips: keyframed bone rotations (offsets from the rest pose), a hips offset,
// extracted root motion, events at normalised times and float curves. Stored as JSON.
#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/humanoid.h"
#include "engine/core/reflection.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace grit {

struct RotationTrack {
    std::vector<float> times;  // seconds, strictly increasing
    std::vector<Quat> values;
    Quat sample(float t) const;
};

struct VectorTrack {
    std::vector<float> times;
    std::vector<Vec3> values;
    Vec3 sample(float t) const;
};

struct FloatTrack {
    std::vector<float> times;
    std::vector<float> values;
    float sample(float t) const;
};

/// A method called by name on the components of the animated object.
struct AnimEvent {
    float time = 0;  // normalised, 0..1
    std::string function;
    CallArg arg;
};

struct FloatCurve {
    std::string name;
    FloatTrack track;
};

struct Clip {
    std::string name;
    std::string asset;  // content path it was loaded from, for messages
    float length = 1;   // seconds
    bool loop = true;
    /// Index into `rotations` per humanoid bone, -1 when the clip leaves the bone at rest.
    std::array<int, kHumanoidBoneCount> trackOf{};
    std::vector<std::pair<HumanoidBone, RotationTrack>> rotations;
    bool hasHips = false;
    VectorTrack hips;  // offset from the rest position, in the hips' parent space
    bool hasRoot = false;
    VectorTrack rootPosition;       // character space at the clip's start
    FloatTrack rootYaw;             // degrees about up
    std::vector<AnimEvent> events;  // sorted by time
    std::vector<FloatCurve> curves;

    Clip() { trackOf.fill(-1); }
    /// Local rotation offset of a bone at `seconds` into the clip.
    Quat boneAt(HumanoidBone bone, float seconds) const;
    Vec3 hipsAt(float seconds) const { return hasHips ? hips.sample(seconds) : Vec3{}; }
    /// Root position and yaw within one pass, at a normalised time (wrapped or clamped).
    Vec3 rootPositionAt(float normalized) const;
    float rootYawAt(float normalized) const;
    /// Root travel between two normalised times, in the root's frame at `from`, across loops
    /// (each pass starts where the last left the root, turned by its yaw); `yaw` in degrees.
    void rootMotion(float from, float to, Vec3& delta, float& yaw) const;
    /// Clip seconds for a normalised state time (wrapped when looping, clamped otherwise).
    float secondsAt(float normalized) const;
    bool animates(HumanoidBone bone) const { return trackOf[static_cast<size_t>(bone)] >= 0; }
};

/// Parses and validates a clip; null with `error` ("<asset>: <entry>: <fault>") on failure.
std::shared_ptr<Clip> parseClip(const nlohmann::json& j, const std::string& asset,
                                std::string& error);
std::shared_ptr<Clip> parseClipText(const std::string& text, const std::string& asset,
                                    std::string& error);
/// The file form of a clip (the generator writes it; parseClip reads it back).
nlohmann::json clipToJson(const Clip& clip);

}  // namespace grit
