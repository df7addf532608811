/*
 * Caches the animator and body on the first frame, then lets a punch collider switch the character
 * over to fighting. The three changes are guarded separately, so a missing part skips only its own
 * step.
 */
#include "game/level/check_player.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/body.h"
#include "game/ai/vigil_ai.h"
#include "game/level/volume_entrant.h"

namespace game {

void CheckPlayer::onFirstFrame() {
    anim = object().getComponent<grit::Animator>();
    rb = object().getComponent<grit::Body>();
}

void CheckPlayer::onTriggerEnter(grit::Collider& other) {
    if (!entrantTagged(other, "LeftPunch") && !entrantTagged(other, "RightPunch")) return;
    if (VigilAI* agent = vigilAI.get()) agent->setEnabled(true);
    if (grit::Body* body = rb.get()) body->setFreezeRotation(true, true, true);
    if (grit::Animator* a = anim.get(); a && !warriorController.empty())
        a->controller = warriorController;
}

}  // namespace game
