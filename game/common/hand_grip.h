#pragma once
// A hand (or foot) held on a grip point in the animation's IK pass: the limb's end goes to the
// point's position and takes its rotation, both with one weight. The player's weapons and
// steering wheels and the gunmen's rifles are held this way.
#include "engine/anim/animator.h"
#include "engine/core/scene_object.h"

namespace game {

inline void gripHand(grit::Animator& a, grit::IkGoal goal, const grit::SceneObject& grip,
                     float weight, bool withRotation = true) {
    a.setIkPosition(goal, grip.position());
    a.setIkPositionWeight(goal, weight);
    if (!withRotation) return;
    a.setIkRotation(goal, grip.rotation());
    a.setIkRotationWeight(goal, weight);
}

}  // namespace game
