#pragma once
// Procedural keyframes: a clip is built by sampling functions of the cycle phase (0..1).
// Angles are Euler degrees of a bone's offset from the rest pose (standing, arms down,
// axes as the character's). With those axes: a negative x turn swings a limb that hangs
// down forwards; a positive x turn on a lower leg bends the knee; a negative x turn on a
// lower arm bends the elbow; a positive x turn leans the spine forward; a positive y turn
// looks right.
#include <cmath>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/math/color.h"

namespace animgen {

using grit::HumanoidBone;
using grit::Vec3;
using B = grit::HumanoidBone;

constexpr float kTau = 6.28318530718f;
inline float wave(float phase, float offset = 0) {
    return std::sin(kTau * (phase + offset));
}
inline float pos(float v) {
    return v > 0 ? v : 0;
}
/// 0 -> 1 -> 0 over [a, b], smooth, 0 outside.
inline float bump(float p, float a, float b) {
    if (p <= a || p >= b) return 0;
    float t = (p - a) / (b - a);
    return std::sin(t * 3.14159265f);
}
/// 0 before a, 1 after b, smooth between.
inline float ramp(float p, float a, float b) {
    if (p <= a) return 0;
    if (p >= b) return 1;
    float t = (p - a) / (b - a);
    return t * t * (3 - 2 * t);
}

using Pose = std::map<HumanoidBone, Vec3>;
using PoseFn = std::function<Pose(float phase)>;

class ClipBuilder {
  public:
    ClipBuilder(std::string name, float length, bool loop, int keys = 17) : keys_(keys) {
        clip_.name = std::move(name);
        clip_.length = length;
        clip_.loop = loop;
    }
    /// Bone offsets sampled over the clip.
    ClipBuilder& pose(const PoseFn& fn) {
        std::map<HumanoidBone, grit::RotationTrack> tracks;
        for (int k = 0; k < keys_; ++k) {
            float p = static_cast<float>(k) / static_cast<float>(keys_ - 1);
            for (const auto& [bone, e] : fn(p)) {
                auto& t = tracks[bone];
                t.times.push_back(p * clip_.length);
                t.values.push_back(grit::Quat::euler(e));
            }
        }
        for (auto& [bone, track] : tracks) {
            clip_.trackOf[static_cast<size_t>(bone)] = static_cast<int>(clip_.rotations.size());
            clip_.rotations.emplace_back(bone, std::move(track));
        }
        return *this;
    }
    ClipBuilder& hips(const std::function<Vec3(float)>& fn) {
        clip_.hasHips = true;
        sampleVec(clip_.hips, fn);
        return *this;
    }
    /// Root travel (character space) and turn (degrees) over the clip.
    ClipBuilder& root(const std::function<Vec3(float)>& fn,
                      const std::function<float(float)>& yaw = {}) {
        clip_.hasRoot = true;
        sampleVec(clip_.rootPosition, fn);
        if (yaw) {
            clip_.rootYaw.times = clip_.rootPosition.times;
            for (float t : clip_.rootYaw.times)
                clip_.rootYaw.values.push_back(yaw(t / clip_.length));
        }
        return *this;
    }
    ClipBuilder& event(float normalized, std::string function) {
        grit::AnimEvent e;
        e.time = normalized;
        e.function = std::move(function);
        clip_.events.push_back(std::move(e));
        return *this;
    }
    ClipBuilder& curve(const std::string& name, const std::function<float(float)>& fn) {
        grit::FloatCurve c;
        c.name = name;
        for (int k = 0; k < keys_; ++k) {
            float p = static_cast<float>(k) / static_cast<float>(keys_ - 1);
            c.track.times.push_back(p * clip_.length);
            c.track.values.push_back(fn(p));
        }
        clip_.curves.push_back(std::move(c));
        return *this;
    }
    const grit::Clip& clip() const { return clip_; }

  private:
    void sampleVec(grit::VectorTrack& track, const std::function<Vec3(float)>& fn) {
        for (int k = 0; k < keys_; ++k) {
            float p = static_cast<float>(k) / static_cast<float>(keys_ - 1);
            track.times.push_back(p * clip_.length);
            track.values.push_back(fn(p));
        }
    }
    grit::Clip clip_;
    int keys_;
};

/// Crouched legs: hips lowered by `drop`, thighs forward, shins back, feet flat.
inline void crouchLegs(Pose& p, float drop) {
    float c = (0.84f - drop) / 0.84f;
    float a = std::acos(c) * 57.2958f;
    for (B upper : {B::LeftUpperLeg, B::RightUpperLeg})
        p[upper] += Vec3{-a, 0, 0};
    for (B lower : {B::LeftLowerLeg, B::RightLowerLeg})
        p[lower] += Vec3{2 * a, 0, 0};
    for (B foot : {B::LeftFoot, B::RightFoot})
        p[foot] += Vec3{-a, 0, 0};
}

/// Collects clips by file name ("player_walk" -> anim/clips/player_walk.clip.json).
struct ClipSet {
    std::vector<grit::Clip> clips;
    void add(const ClipBuilder& b) { clips.push_back(b.clip()); }
};

void addPlayerClips(ClipSet& set);
void addEnemyClips(ClipSet& set);
void addGunmanClips(ClipSet& set);
/// A door's swing and a captive's seated struggle.
void addPropClips(ClipSet& set);
/// Controller files by content path.
std::map<std::string, std::string> buildControllers();

/// How one character looks: its template file, size, colours, controller.
struct CharacterLook {
    std::string file, name, tag, controller;
    float height = 1.8f;
    float bulk = 1.0f;  // widens clothes (torso, limbs)
    grit::Color shirt, pants, skin, shoes, trim;
    /// The drawing component of a body part ("box" or "capsule", colour); none leaves the
    /// parts as bare transforms.
    std::function<nlohmann::json(const std::string& shape, grit::Color color)> partComponent;
    /// Objects carried on a bone (a rifle), added after the bone's parts.
    std::map<HumanoidBone, std::vector<nlohmann::json>> carried;
};
std::vector<CharacterLook> characterLooks();
nlohmann::json characterTemplate(const CharacterLook& look);

/// Mirrors a pose left to right (bones swap sides; y and z turns change sign).
Pose mirror(const Pose& p);

}  // namespace animgen
