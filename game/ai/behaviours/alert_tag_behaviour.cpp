/*
 * Plays out an agent's reaction to an alert-tagged object, one step per frame: an optional voice
 * clip and call to nearby agents, an optional walk to the seen position, then a timed look-round
 * that ends in the alert state. The walk borrows its speeds and clip from the AlertStateBehaviour
 * on the same object, so without that component the reaction goes no further than a log message.
 * The flags audioPlayed and calledAgents keep the first two steps from repeating each frame, and
 * resetBehaviour clears them for the next reaction.
 */
#include "game/ai/behaviours/alert_tag_behaviour.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/alert_state_behaviour.h"
#include "game/ai/behaviours/behaviour_voice.h"
#include "game/ai/vigil_ai.h"

namespace game {

void AlertTagBehaviour::reflect(grit::TypeBuilder<AlertTagBehaviour>& t) {
    t.field("checkLocation", &AlertTagBehaviour::checkLocation)
        .field("finishedAnim", &AlertTagBehaviour::finishedAnim)
        .field("finishedDuration", &AlertTagBehaviour::finishedDuration)
        .field("animT", &AlertTagBehaviour::animT)
        .field("playAudio", &AlertTagBehaviour::playAudio)
        .field("audioIndex", &AlertTagBehaviour::audioIndex)
        .field("callOtherAgents", &AlertTagBehaviour::callOtherAgents)
        .field("callRange", &AlertTagBehaviour::callRange)
        .field("showCallRange", &AlertTagBehaviour::showCallRange)
        .field("otherAgentsLayers", &AlertTagBehaviour::otherAgentsLayers)
        .method("PlayAudio", &AlertTagBehaviour::PlayAudio)
        .method("CallAgents", &AlertTagBehaviour::CallAgents)
        .method("DurationTimer", &AlertTagBehaviour::DurationTimer);
}

void AlertTagBehaviour::onFirstFrame() {
    alertStateBehaviour = object().getComponent<AlertStateBehaviour>();
    AIStateBehaviour::onFirstFrame();
}

void AlertTagBehaviour::onFrame() {
    VigilAI* a = ai.get();
    if (!a) return;
    AlertStateBehaviour* alert = alertStateBehaviour.get();
    if (!alert) {
        // Said once per visit, not every frame.
        if (!reportedMissingAlert_)
            grit::log::info(
                "Alert State Behaviour must be added for Alert Tag behaviour to function. Please "
                "add the alert state behaviour.");
        reportedMissingAlert_ = true;
        return;
    }
    // Both one-shot steps come before the walk, so the voice and the call go out as the reaction
    // starts, not on arrival.
    if (playAudio && !audioPlayed) PlayAudio();
    if (callOtherAgents && !calledAgents) CallAgents();
    // A spot the agent cannot reach is looked at from where it stands, rather than waited for
    // for good.
    if (checkLocation &&
        !a->MoveTo(a->sawAlertTagPos, alert->moveSpeed, alert->turnSpeed, alert->moveAnim,
                   alert->animT, "front", 0) &&
        a->isPathReachable)
        return;
    // The early return above skips this while the agent is still walking, so the look-round time
    // counts from arrival, or from the first frame when checkLocation is off.
    a->animManager.Play(finishedAnim, animT, false);
    DurationTimer();
}

void AlertTagBehaviour::PlayAudio() {
    audioPlayed = true;
    if (VigilAI* a = ai.get())
        behaviour_voice::playAt(*a, AudioScriptable::AudioType::AlertTags, audioIndex);
}

void AlertTagBehaviour::CallAgents() {
    // Set before the checks below, so a call that finds no agent or physics world is not tried
    // again every frame.
    calledAgents = true;
    VigilAI* a = ai.get();
    grit::PhysicsWorld* physics = engine().system<grit::PhysicsWorld>();
    if (!a || !physics) return;
    grit::SceneObject& self = object();
    std::array<grit::Ref<grit::Collider>, kCallBuffer> found;
    // The buffer limits colliders, not agents: one agent with five hit boxes in range takes five
    // of the 20 places.
    const int n = physics->overlapSphere(self.position(), callRange, found, otherAgentsLayers);
    std::vector<VigilAI*> called;
    for (int i = 0; i < n; ++i) {
        grit::Collider* c = found[static_cast<size_t>(i)].get();
        if (!c) continue;
        grit::SceneObject& o = c->object();
        if (&o == &self || o.isChildOf(self)) continue;
        // Hit boxes below a character belong to its agent.
        VigilAI* other = o.getComponentInParent<VigilAI>();
        if (!other || other == a || std::find(called.begin(), called.end(), other) != called.end())
            continue;
        // Noted before the death test, so further colliders of the same agent, alive or dead, are
        // passed over.
        called.push_back(other);
        // A corpse stays down: waking it would send a dead body to look round.
        if (other->state == VigilAI::State::death || other->isDead) continue;
        other->ChangeState("alert");
        // The called agents head for the tagged spot this agent saw, not for the agent itself.
        other->MoveToLocation(a->sawAlertTagPos);
    }
}

void AlertTagBehaviour::DurationTimer() {
    _durationTimer += engine().time().deltaTime;
    if (_durationTimer < finishedDuration) return;
    // Cleared before the state change, so the next look-round gets its full duration.
    _durationTimer = 0;
    if (VigilAI* a = ai.get()) a->ChangeState("alert");
}

void AlertTagBehaviour::resetBehaviour() {
    audioPlayed = false;
    calledAgents = false;
    reportedMissingAlert_ = false;
}

}  // namespace game
