/*
 * Passes a vehicle entering the gate to the stunt mode after running the gate's bound calls, and
 * hides the shared popup on exit. No flag is kept, so every entry repeats this.
 */
#include "game/level/trigger_event_player.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/ui_manager.h"
#include "game/level/volume_entrant.h"
#include "game/vehicles/stunt_mode_script.h"

namespace game {

void TriggerEventPlayer::onTriggerEnter(grit::Collider& other) {
    grit::SceneObject* vehicle = taggedEntrant(other, tags::Vehicle);
    if (!vehicle) return;
    // These calls run before the vehicle is handed over, so they still see the stunt mode's
    // previous `player`.
    grit::runBoundCalls(engine(), triggerEnter, object().name());
    if (StuntModeScript* stunts = StuntModeScript::Instance.get())
        stunts->player = vehicle;
    else
        grit::log::warning("Stunt gate " + object().name() +
                           " entered, but the scene has no stunt mode");
}

// Only the popup changes here; the stunt mode keeps the vehicle it was given.
void TriggerEventPlayer::onTriggerExit(grit::Collider& other) {
    if (!entrantTagged(other, tags::Vehicle)) return;
    if (UIManager* ui = UIManager::Instance.get()) widgets::setActive(ui->popup, false);
}

}  // namespace game
