/*
 * Finds the grips and the agent once, on the first frame, and then gives both hands their IK
 * targets in each pass of layer 0. Grips set beforehand win over the search by name.
 */
#include "game/ai/rifle_grip.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "game/ai/vigil_ai.h"
#include "game/common/descendants.h"

namespace game {

void RifleGrip::onFirstFrame() {
    if (!rightGrip) rightGrip = findDescendant(object(), "GripRight");
    if (!leftGrip) leftGrip = findDescendant(object(), "GripLeft");
    // Climbs from this object to the nearest one with a VigilAI. If none is found, the hands keep
    // their full weight setting throughout.
    for (grit::SceneObject* o = &object(); o && !agent_; o = o->parent())
        agent_ = o->getComponent<VigilAI>();
}

void RifleGrip::onIkPass(int layer) {
    if (layer != 0) return;
    grit::Animator* a = object().getComponent<grit::Animator>();
    if (!a) return;
    const VigilAI* agent = agent_.get();
    // A weight of 0 gives the arms back to the clip, although the positions are still written.
    const float w = agent && agent->isDead ? 0.0f : weight;
    auto hold = [&](grit::IkGoal goal, const grit::SceneObject* grip) {
        if (!grip) return;
        a->setIkPosition(goal, grip->position());
        a->setIkPositionWeight(goal, w);
    };
    hold(grit::IkGoal::RightHand, rightGrip.get());
    hold(grit::IkGoal::LeftHand, leftGrip.get());
}

}  // namespace game
