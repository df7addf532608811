/*
 * Finds a message panel and its text widget on the first frame, then fills and shows them on entry
 * and clears and hides them on exit. The panel can be shared between volumes, so each showing
 * writes its own text again.
 */
#include "game/level/ui_menssenger_trigger.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "game/level/volume_entrant.h"

namespace game {

void UIMenssengerTrigger::onFirstFrame() {
    // The panel usually waits switched off, so it is looked for among inactive objects too.
    if (grit::SceneObject* panel = engine().findByName(MessageFieldName, true)) TextPanel = panel;
    if (grit::SceneObject* panel = TextPanel.get())
        TextTarget = panel->getComponentInChildren<grit::Text>(true);
    if (!TextPanel)
        grit::log::warning(object().name() + ": no message panel named \"" + MessageFieldName +
                           "\"");
    // The volume must not fall or be pushed about.
    if (grit::Body* body = object().getComponent<grit::Body>()) body->setKinematic(true);
}

void UIMenssengerTrigger::onTriggerEnter(grit::Collider& other) {
    if (entrantTagged(other, PlayerTag)) ShowMenssage();
}

void UIMenssengerTrigger::onTriggerExit(grit::Collider& other) {
    if (entrantTagged(other, PlayerTag)) HideMenssage();
}

void UIMenssengerTrigger::ShowMenssage() {
    if (grit::SceneObject* panel = TextPanel.get()) panel->setActive(true);
    if (grit::Text* text = TextTarget.get()) text->text = TextToShow;
}

void UIMenssengerTrigger::HideMenssage() {
    if (grit::SceneObject* panel = TextPanel.get()) panel->setActive(false);
    if (grit::Text* text = TextTarget.get()) text->text.clear();
}

}  // namespace game
