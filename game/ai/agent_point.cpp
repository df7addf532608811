/*
 * Runs two timed sequences off a trigger volume: the player's presence starts the hand-over, the
 * player's exit starts the departure. Neither waits for or stops the other, so a player who leaves
 * early has both running side by side. The animator and path follower are found before the first
 * frame and tested again at each use, after the waits.
 */
#include "game/ai/agent_point.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/services/path_follower.h"
#include "game/flow/objective_handler.h"

namespace game {

namespace {
// Null is accepted, so a scene may leave the switched objects unassigned.
void setActive(grit::SceneObject* o, bool on) {
    if (o) o->setActive(on);
}
}  // namespace

void AgentPoint::onFirstFrame() {
    anim = object().getComponentInChildren<grit::Animator>();
    follower = object().getComponent<grit::PathFollower>();
}

void AgentPoint::onTriggerStay(grit::Collider& other) {
    if (isTriggered || handingOver_ || !other.object().compareTag("Player")) return;
    // One hand-over at a time: the player standing in the volume would otherwise start one
    // every physics step. Leaving does not stop it.
    handingOver_ = true;
    startSequence(HandOver(), "HandOver");
}

void AgentPoint::onTriggerExit(grit::Collider& other) {
    if (!other.object().compareTag("Player")) return;
    grit::log::info("player exit");
    startSequence(Leave());
}

grit::Sequence AgentPoint::HandOver() {
    if (ObjectiveHandler* prompt = ObjectiveHandler::Instance.get())
        prompt->setPrompt(triggerInstruction);
    co_await grit::wait::seconds(kTalkDelay);
    if (ObjectiveHandler* prompt = ObjectiveHandler::Instance.get()) prompt->TextOn();
    if (grit::Animator* a = anim.get()) a->setBool("isTalk", true);
    co_await grit::wait::seconds(kHandOverDelay);
    setActive(briefcase.get(), false);
    setActive(weapon.get(), true);
    // isTriggered takes over from handingOver_ as the guard in onTriggerStay. Both change with no
    // wait between them, so no physics step finds the two clear and starts a second hand-over.
    isTriggered = true;
    handingOver_ = false;
    setActive(missionTrigger.get(), false);
}

grit::Sequence AgentPoint::Leave() {
    co_await grit::wait::seconds(kWalkOffDelay);
    if (grit::Animator* a = anim.get()) a->setBool("IsWalking", true);
    if (grit::PathFollower* f = follower.get()) f->setEnabled(true);
    co_await grit::wait::seconds(kGoneDelay);
    setActive(talkingChar.get(), false);
}

}  // namespace game
