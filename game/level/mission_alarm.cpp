/*
 * Watches a group of agents each frame and turns the first attack, after a delay, into a single
 * alarm. Entry by the player and outside calls reach the same RaiseAlarm, and its `raised` flag
 * ends the watch and blocks a second alarm.
 */
#include "game/level/mission_alarm.h"

#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "game/ai/vigil_ai.h"
#include "game/flow/objective_handler.h"
#include "game/player/third_person_controller.h"

namespace game {

namespace {

void groupAgents(const grit::SceneObject* root, std::vector<VigilAI*>& out) {
    out.clear();
    if (root) root->getComponentsInChildren(out);
}

}  // namespace

void MissionAlarm::onFrame() {
    if (raised || !raiseOnSighting) return;
    // A negative timer means no attack seen yet. Once it starts at 0 it runs on even if that guard
    // dies: with a delay of 1.5, the alarm comes about 1.5 seconds of game time later.
    if (sightingTimer_ >= 0) {
        sightingTimer_ += engine().time().deltaTime;
        if (sightingTimer_ >= sightingDelay) RaiseAlarm();
        return;
    }
    groupAgents(agentsRoot.get(), agents_);
    for (const VigilAI* ai : agents_)
        if (ai->state == VigilAI::State::attack && !ai->isDead) sightingTimer_ = 0;
}

void MissionAlarm::onTriggerEnter(grit::Collider& other) {
    if (other.object().compareTag("Player")) RaiseAlarm();
}

void MissionAlarm::RaiseAlarm() {
    if (raised) return;
    raised = true;
    grit::log::info("Alarm raised at \"" + object().name() + "\"");
    if (grit::AudioSource* s = siren.get()) s->play();
    if (!prompt.empty()) ObjectiveHandler::ShowPrompt(prompt);
    // Without a player in the scene, the agents gather at the alarm itself.
    ThirdPersonController* player = engine().findFirst<ThirdPersonController>();
    const grit::Vec3 goal = player ? player->object().position() : object().position();
    groupAgents(agentsRoot.get(), agents_);
    for (VigilAI* ai : agents_) {
        // The dead stay down, and those already fighting keep their target.
        if (ai->isDead || ai->state == VigilAI::State::death || !ai->enabled()) continue;
        if (ai->state == VigilAI::State::attack) continue;
        ai->ChangeState("alert");
        ai->MoveToLocation(goal);
    }
}

}  // namespace game
