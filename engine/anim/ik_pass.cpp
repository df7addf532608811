// The IK pass: goals reset to the animated pose, set by the components' IK pass, then solved
// (body, look-at, two-bone limbs with hints).
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ik.h"
#include "engine/anim/sibling_calls.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"

namespace grit {

namespace {

using B = HumanoidBone;

// Lets components adjust the animated pose through IK goals and then solves those goals on the
// bones. runIk() resets the goals, calls the components for each layer with an IK pass, and
// applies the body, the look-at and the limbs in that order. The order matters because moving the
// hips or turning the spine carries the shoulders and legs along, so the limbs must be solved last
// to end on their targets. The solvers read and write world-space transforms, so each step sees
// the result of the one before.
struct LimbChain {
    B upper, lower, end;
    Vec3 bend;  // default bend direction in character space
};
// Indexed by idx(IkGoal), so the order must match the goals. Knees default to bending forward (+z)
// and elbows backward (-z).
constexpr std::array<LimbChain, 4> kLimbs = {{
    {B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot, {0, 0, 1}},
    {B::RightUpperLeg, B::RightLowerLeg, B::RightFoot, {0, 0, 1}},
    {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, {0, 0, -1}},
    {B::RightUpperArm, B::RightLowerArm, B::RightHand, {0, 0, -1}},
}};

const char* goalName(IkGoal g) {
    switch (g) {
        case IkGoal::LeftFoot:
            return "left foot";
        case IkGoal::RightFoot:
            return "right foot";
        case IkGoal::LeftHand:
            return "left hand";
        case IkGoal::RightHand:
            return "right hand";
    }
    return "?";
}

}  // namespace

void Animator::runIk() {
    // Goals start at the animated pose with no weight; the IK pass sets what it needs.
    for (size_t g = 0; g < kLimbs.size(); ++g) {
        Goal& goal = goals_[g];
        // Clears last frame's weights and hints. With the animated position filled in below, a
        // component that sets only a weight holds the limb where the animation put it.
        goal = Goal{};
        SceneObject* end = bones_[static_cast<size_t>(kLimbs[g].end)].object.get();
        if (end) {
            goal.position = end->position();
            goal.rotation = end->rotation();
        }
    }
    lookWeight_ = 0;
    bodyPositionSet_ = bodyRotationSet_ = false;
    if (SceneObject* hips = bones_[static_cast<size_t>(B::Hips)].object.get()) {
        bodyPosition_ = hips->position();
        bodyRotation_ = hips->rotation();
    } else {
        bodyPosition_ = object().position();
        bodyRotation_ = object().rotation();
    }

    bool anyPass = false;
    for (size_t l = 0; l < asset_->layers.size(); ++l) {
        if (!asset_->layers[l].ikPass) continue;
        anyPass |= anim_detail::callSiblings(
            *this, false, [](Component& c) { return (c.type().hooks & kHookIkPass) != 0; },
            [&](Component& c) {
                // Raised only around the callback, so it marks exactly the time in which a
                // component's IK pass is running.
                inIkPass_ = true;
                c.onIkPass(static_cast<int>(l));
                inIkPass_ = false;
                return isLive();
            });
        // A callback may have ended this Animator's life, so nothing below may touch the bones in
        // that case.
        if (!isLive()) return;
    }
    if (!anyPass) return;

    // Fetched again rather than kept from above, because a callback may have destroyed the hips.
    if (SceneObject* hips = bones_[static_cast<size_t>(B::Hips)].object.get()) {
        if (bodyPositionSet_) hips->setPosition(bodyPosition_);
        if (bodyRotationSet_) hips->setRotation(bodyRotation_);
    }
    solveLookAt();
    for (IkGoal g : {IkGoal::LeftFoot, IkGoal::RightFoot, IkGoal::LeftHand, IkGoal::RightHand})
        solveLimb(g);
}

void Animator::solveLimb(IkGoal g) {
    const Goal& goal = goals_[idx(g)];
    if (goal.positionWeight <= 0 && goal.rotationWeight <= 0) return;
    const LimbChain& chain = kLimbs[idx(g)];
    SceneObject* u = bones_[static_cast<size_t>(chain.upper)].object.get();
    SceneObject* m = bones_[static_cast<size_t>(chain.lower)].object.get();
    SceneObject* e = bones_[static_cast<size_t>(chain.end)].object.get();
    if (!u || !m || !e) {
        warnOnce(std::string("#ik:") + goalName(g),
                 "Animator on '" + object().name() + "': the " + goalName(g) +
                     " IK goal needs its three limb bones; skipped");
        return;
    }
    // Taken before the limb turns, since turning the upper bones also changes the world rotation
    // of the hand or foot.
    Quat animatedEnd = e->rotation();
    if (goal.positionWeight > 0) {
        Vec3 a = u->position(), b = m->position(), c = e->position();
        // Blends the target, not the finished rotations: weight 0.5 aims the end halfway between
        // its animated place and the goal.
        Vec3 target = lerpUnclamped(c, goal.position, goal.positionWeight);
        // The part of the middle joint's offset that lies off the line from root to end, which
        // keeps the animated bend direction. In a nearly straight limb (under 0.0001 off the line)
        // it says nothing reliable, so the character-space default is used.
        Vec3 bend = projectOnPlane(b - a, c - a);
        if (bend.lengthSquared() < 1e-8f) bend = object().rotation() * chain.bend;
        bend = bend.normalized();
        if (goal.hintWeight > 0) {
            Vec3 toHint = (goal.hint - a).normalized();
            bend = lerpUnclamped(bend, toHint, goal.hintWeight);
        }
        TwoBoneDeltas d = solveTwoBone(a, b, c, target, bend);
        // The upper bone must turn first: the lower delta is meant to be applied on top of the
        // rotation the middle joint inherits from it.
        u->setRotation(d.upper * u->rotation());
        m->setRotation(d.lower * m->rotation());
    }
    // Starts from the saved rotation, so weight 1 gives the goal's rotation and 0.25 a quarter of
    // the way from the animated one. With no rotation weight the end just follows the limb.
    if (goal.rotationWeight > 0)
        e->setRotation(slerp(animatedEnd, goal.rotation, goal.rotationWeight));
}

void Animator::solveLookAt() {
    if (lookWeight_ <= 0) return;
    SceneObject* head = bones_[static_cast<size_t>(B::Head)].object.get();
    if (!head) {
        warnOnce("#ik:look",
                 "Animator on '" + object().name() + "': look-at needs a Head bone; skipped");
        return;
    }
    const Vec3 rootForward = object().forward();
    const float maxAngle = lookAtMaxAngle(lookClamp_);
    // Turns the bones of a chain together so that the head faces the target. Missing bones are
    // left out and the others share the turn.
    auto turnChain = [&](std::initializer_list<B> chain, float weight) {
        if (weight <= 0) return;
        SceneObject* list[4];
        int n = 0;
        for (B b : chain)
            if (SceneObject* o = bones_[static_cast<size_t>(b)].object.get()) list[n++] = o;
        if (n == 0) return;
        // The limit is measured from the character's forward, not from the head's current facing,
        // so an animated head turn does not widen it.
        Vec3 want = clampDirection(rootForward, lookAtTarget_ - head->position(), maxAngle);
        Vec3 facing = head->rotation() * headForward_;
        Quat total = slerp(Quat{}, Quat::fromToRotation(facing, want), weight);
        // Children inherit their parents' turn, so equal shares add up at the head: a 60 degree
        // turn over three spine bones is 20 degrees each.
        Quat part = slerp(Quat{}, total, 1.0f / static_cast<float>(n));
        for (int i = 0; i < n; ++i)
            list[i]->setRotation(part * list[i]->rotation());
    };
    turnChain({B::Spine, B::Chest, B::UpperChest}, lookWeight_ * lookBody_);
    // Measures the head's facing anew after the spine has turned, so neck and head close only what
    // is left.
    turnChain({B::Neck, B::Head}, lookWeight_ * lookHead_);
    if (lookWeight_ * lookEyes_ > 0) {
        // Eyes come last and aim from their own positions, each taking its whole weighted turn
        // alone.
        for (size_t i = 0; i < 2; ++i) {
            SceneObject* eye =
                bones_[static_cast<size_t>(i == 0 ? B::LeftEye : B::RightEye)].object.get();
            if (!eye) continue;
            Vec3 want = clampDirection(rootForward, lookAtTarget_ - eye->position(), maxAngle);
            Quat turn = Quat::fromToRotation(eye->rotation() * eyeForward_[i], want);
            eye->setRotation(slerp(Quat{}, turn, lookWeight_ * lookEyes_) * eye->rotation());
        }
    }
}

}  // namespace grit
