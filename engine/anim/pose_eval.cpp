// Pose evaluation: sampling and blending the playing clips per layer (with masks and additive
// layers), curves, writing the bones, and root motion handed to a component or applied.
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/sibling_calls.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"

namespace grit {

namespace {

using B = HumanoidBone;

// Adds `q` with weight `w` to a running sum on one hemisphere (normalised by the caller).
void accumulate(Quat& sum, const Quat& q, float w) {
    // q and -q are the same rotation, so a quaternion pointing away from the sum is added negated;
    // otherwise two nearly equal poses could cancel out. The first one meets a zero sum and goes
    // in unchanged.
    float s = dot(sum, q) < 0 ? -w : w;
    sum.x += q.x * s;
    sum.y += q.y * s;
    sum.z += q.z * s;
    sum.w += q.w * s;
}

}  // namespace

// Samples one playing state into `out`. Rotations are written just for bones that are in the
// layer's mask and present, so other entries keep their old content; the hips offset is written
// regardless of the mask. Callers must apply the mask themselves where that matters. Overwrites
// the shared weights_.
void Animator::samplePlay(const LayerDef& def, const StatePlay& play, PoseBuffer& out) {
    const StateDef& s = def.states[static_cast<size_t>(play.state)];
    motionWeights(s.motion, weights_);
    const auto& kids = s.motion.children;
    // Clips that count, with their sample times (a blend tree runs its children in step).
    struct Contribution {
        const Clip* clip;
        float seconds, weight;
    };
    // Fixed storage avoids an allocation per call; the loop stops once sixteen clips contribute. A
    // child with a weight above zero must have a clip.
    Contribution parts[16];
    size_t n = 0;
    for (size_t i = 0; i < kids.size() && n < std::size(parts); ++i)
        if (weights_[i] > 0)
            parts[n++] = {kids[i].clip.get(), kids[i].clip->secondsAt(play.time), weights_[i]};
    for (int b = 0; b < kHumanoidBoneCount; ++b) {
        size_t bi = static_cast<size_t>(b);
        if (!def.mask[bi] || !bones_[bi].present) continue;
        const HumanoidBone bone = static_cast<HumanoidBone>(b);
        // With a single clip its rotation is taken as it is, and the sum and normalisation are
        // skipped.
        if (n == 1) {
            out.rot[bi] = parts[0].clip->boneAt(bone, parts[0].seconds);
            continue;
        }
        // Weighted sum on one hemisphere, normalised: close to slerp for poses this near.
        Quat sum{0, 0, 0, 0};
        for (size_t i = 0; i < n; ++i)
            accumulate(sum, parts[i].clip->boneAt(bone, parts[i].seconds), parts[i].weight);
        out.rot[bi] = sum.normalized();
    }
    // Unlike the rotations this sum is not normalised: weights 0.25 and 0.75 on heights 0.1 and
    // 0.2 give 0.175, and weights adding up to less than one shrink the offset.
    out.hips = {};
    for (size_t i = 0; i < n; ++i)
        out.hips += parts[i].clip->hipsAt(parts[i].seconds) * parts[i].weight;
}

// Builds pose_ from the layers in index order, each one blending over the result of those before
// it. Rotations and the hips offset are relative to the rest pose; writeBones() adds the rest.
void Animator::evaluatePose() {
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerDef& def = asset_->layers[l];
        const LayerState& L = layers_[l];
        // The base layer counts in full whatever its stored weight, so there is a complete pose to
        // blend onto.
        float layerW = l == 0 ? 1.0f : L.weight;
        if (layerW <= 0) continue;
        PoseBuffer& target = l == 0 ? pose_ : layerPose_;
        samplePlay(def, L.current, target);
        if (L.fading) {
            samplePlay(def, L.from, scratchA_);
            // Share of the new state: 0.1 s into a 0.4 s fade gives 0.25. fadeDuration must be
            // above zero while a fade runs.
            float w = clamp01(L.fadeElapsed / L.fadeDuration);
            for (size_t b = 0; b < static_cast<size_t>(kHumanoidBoneCount); ++b)
                if (def.mask[b] && bones_[b].present)
                    target.rot[b] = slerp(scratchA_.rot[b], target.rot[b], w);
            target.hips = lerp(scratchA_.hips, target.hips, w);
        }
        if (l == 0) {
            // Bones outside the base mask go back to the rest pose. samplePlay() skips them, and
            // upper layers blend into pose_ in place, so last frame's result would otherwise feed
            // into this one.
            for (size_t b = 0; b < static_cast<size_t>(kHumanoidBoneCount); ++b)
                if (!def.mask[b]) pose_.rot[b] = Quat{};
            if (!def.mask[static_cast<size_t>(B::Hips)]) pose_.hips = {};
            continue;
        }
        bool additive = def.blending == LayerBlending::Additive;
        for (size_t b = 0; b < static_cast<size_t>(kHumanoidBoneCount); ++b) {
            if (!def.mask[b] || !bones_[b].present) continue;
            // Additive layers put a scaled part of their rotation on top of the pose, starting
            // from identity; the others move the pose towards their own. At weight 0.5 an additive
            // 40 degree turn adds 20. Normalising keeps repeated products at unit length.
            pose_.rot[b] =
                additive ? (pose_.rot[b] * slerp(Quat{}, layerPose_.rot[b], layerW)).normalized()
                         : slerp(pose_.rot[b], layerPose_.rot[b], layerW);
        }
        if (def.mask[static_cast<size_t>(B::Hips)]) {
            pose_.hips = additive ? pose_.hips + layerPose_.hips * layerW
                                  : lerp(pose_.hips, layerPose_.hips, layerW);
        }
    }
}

// Sums the clips' curves by layer, fade and blend weight, then copies them to float parameters of
// the same name. On the base layer, clips weighted 0.25 and 0.75 with values 1 and 0.2 give 0.4.
void Animator::evaluateCurves() {
    // Values are zeroed but entries stay, so a curve that no playing clip has any more reads 0
    // instead of its last value.
    for (auto& c : curves_)
        c.second = 0;
    for (size_t l = 0; l < layers_.size(); ++l) {
        const LayerDef& def = asset_->layers[l];
        const LayerState& L = layers_[l];
        float layerW = l == 0 ? 1.0f : L.weight;
        if (layerW <= 0) continue;
        // The outgoing state gets the remainder, so the two shares add up to one; without a fade
        // the current state has it all.
        float wCur = L.fading ? clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
        const StatePlay* plays[2] = {&L.current, L.fading ? &L.from : nullptr};
        float playW[2] = {wCur, 1 - wCur};
        for (int p = 0; p < 2; ++p) {
            if (!plays[p] || playW[p] <= 0) continue;
            const StateDef& s = def.states[static_cast<size_t>(plays[p]->state)];
            motionWeights(s.motion, weights_);
            for (size_t i = 0; i < weights_.size(); ++i) {
                float w = weights_[i] * playW[p];
                if (w <= 0) continue;
                const Clip& clip = *s.motion.children[i].clip;
                for (const auto& c : clip.curves) {
                    float v = c.track.sample(clip.secondsAt(plays[p]->time));
                    auto it = std::find_if(curves_.begin(), curves_.end(),
                                           [&](const auto& e) { return e.first == c.name; });
                    if (it == curves_.end()) {
                        curves_.emplace_back(c.name, 0.0f);
                        // Appending may move the vector's storage, so the iterator is taken again.
                        it = curves_.end() - 1;
                    }
                    // Higher layers blend over lower ones by their weight.
                    it->second += (v - (l == 0 ? 0 : it->second)) * w * (l == 0 ? 1 : layerW);
                }
            }
        }
    }
    // Runs on each evaluation, so a curve overwrites whatever else was stored in its float
    // parameter, also with 0 when no clip drives it. Parameters of other types are left alone.
    for (const auto& [name, v] : curves_) {
        int i = asset_->findParameter(name);
        if (i >= 0 && asset_->parameters[static_cast<size_t>(i)].type == AnimParamType::Float)
            params_[static_cast<size_t>(i)].f = v;
    }
}

void Animator::writeBones() {
    for (int b = 0; b < kHumanoidBoneCount; ++b) {
        BoneSlot& slot = bones_[static_cast<size_t>(b)];
        if (!slot.present) continue;
        SceneObject* o = slot.object.get();
        if (!o) {
            // Clearing the flag makes the sampling and blending loops skip this bone from now on
            // as well.
            slot.present = false;
            std::string bone = humanoidBoneName(static_cast<HumanoidBone>(b));
            warnOnce("#bone:" + bone, "Animator on '" + object().name() + "': bone '" + bone +
                                          "' is gone; its animation is skipped");
            continue;
        }
        // The pose is applied in the rest rotation's own frame, so identity leaves the bone at
        // rest. Only the hips also receive a position; the other bones keep their local offsets.
        o->setLocalRotation(slot.restRotation * pose_.rot[static_cast<size_t>(b)]);
        if (b == static_cast<int>(B::Hips)) o->setLocalPosition(slot.restPosition + pose_.hips);
    }
}

void Animator::handleRootMotion() {
    SceneObject& o = object();
    Vec3 s = o.lossyScale();
    // Scaled in local space and then rotated to world: a local step of 0.1 forward on an object of
    // scale 2 moves it 0.2 along its own forward. Both deltas are stored before the callbacks,
    // which may want to read them.
    deltaPosition_ = o.rotation() * scale(rootLocalDelta_, s);
    deltaRotation_ = Quat::angleAxis(rootYawDelta_, o.up());
    const bool handed = anim_detail::callSiblings(
        *this, false, [](Component& c) { return (c.type().hooks & kHookRootMotion) != 0; },
        [](Component& c) {
            c.onRootMotion();
            return true;
        });
    // The motion is applied here only if no component took it over, and a callback may have ended
    // this Animator's life. Zero deltas skip the write, leaving the transform untouched.
    if (!handed && applyRootMotion && isLive()) {
        if (deltaPosition_.lengthSquared() > 0) o.setPosition(o.position() + deltaPosition_);
        if (rootYawDelta_ != 0) o.setRotation(deltaRotation_ * o.rotation());
    }
}

}  // namespace grit
