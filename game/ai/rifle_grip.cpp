#include "game/ai/rifle_grip.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "game/ai/vigil_ai.h"
#include "game/common/descendants.h"
#include "game/common/hand_grip.h"

namespace game {

void RifleGrip::onFirstFrame() {
    if (!rightGrip) rightGrip = findDescendant(object(), "GripRight");
    if (!leftGrip) leftGrip = findDescendant(object(), "GripLeft");
    for (grit::SceneObject* o = &object(); o && !agent_; o = o->parent())
        agent_ = o->getComponent<VigilAI>();
}

void RifleGrip::onIkPass(int layer) {
    if (layer != 0) return;
    grit::Animator* a = object().getComponent<grit::Animator>();
    if (!a) return;
    const VigilAI* agent = agent_.get();
    const float w = agent && agent->isDead ? 0.0f : weight;
    // The hands reach the grips and keep the clip's wrists: the grip points carry no turn.
    if (const grit::SceneObject* grip = rightGrip.get())
        gripHand(*a, grit::IkGoal::RightHand, *grip, w, false);
    if (const grit::SceneObject* grip = leftGrip.get())
        gripHand(*a, grit::IkGoal::LeftHand, *grip, w, false);
}

}  // namespace game
