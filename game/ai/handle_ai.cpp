/*
 * Raises a prompt when the player enters and starts the chase when ActiveAi is called. ActiveAi
 * enables the car's parts, switches off its own object and then sets flags on the GamePlayHandler
 * and UIManager instances. An empty reference is skipped and a missing manager is only logged, so
 * one gap does not stop the remaining steps.
 */
#include "game/ai/handle_ai.h"

#include "engine/core/log.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/ui_manager.h"
#include "game/level/volume_entrant.h"

namespace game {

void HandleAi::onTriggerEnter(grit::Collider& other) {
    if (entrantTagged(other, tags::Player)) widgets::setActive(instructionPopup, true);
}

void HandleAi::ActiveAi() {
    widgets::setActive(instructionPopup, false);
    if (Vehicle* v = carController.get()) v->setEnabled(true);
    if (grit::VehicleAiDriver* d = carAiDriver.get()) d->setEnabled(true);
    if (grit::WaypointIndicator* i = indicator.get()) i->setEnabled(true);
    object().setActive(false);
    if (GamePlayHandler* gp = GamePlayHandler::Instance.get()) {
        gp->AIStart = true;
    } else {
        grit::log::warning("HandleAi: the scene has no GamePlayHandler; the chase cannot fail");
    }
    if (UIManager* ui = UIManager::Instance.get()) {
        ui->ClockTick = false;
    } else {
        grit::log::warning(
            "HandleAi: the scene has no UIManager; the chase's countdown cannot run");
    }
}

}  // namespace game
