/*
 * Runs a message point once, with `IsTriggered` turning away later entries.
 */
#include "game/level/trigger_message_script.h"

#include "engine/core/engine.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/objective_handler.h"
#include "game/level/volume_entrant.h"

namespace game {

void TriggerMessageScript::onFirstFrame() {
    audioSource = object().getComponent<grit::AudioSource>();
}

void TriggerMessageScript::onTriggerEnter(grit::Collider& other) {
    if (!entrantTagged(other, tags::Player) || IsTriggered) return;
    ObjectiveHandler::ShowPrompt(triggerInstruction);
    IsTriggered = true;
    // The marker must stay the first child, since it is found by position. The check covers a
    // point without children, where front() would be undefined.
    if (!object().children().empty()) object().children().front()->setActive(false);
    if (grit::AudioSource* sound = audioSource.get()) sound->stop();
    widgets::setActive(missionObjects, true);
}

}  // namespace game
