/*
 * Each frame this compares the countdown with the mission banners and ends the mission once. The
 * banners are checked first, so a goal shown by the time the countdown reaches zero still counts
 * as reached.
 */
#include "game/vehicles/vehicle_mission_clock.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/widgets.h"
#include "game/flow/countdowns.h"
#include "game/flow/objective_handler.h"
#include "game/flow/ui_manager.h"

namespace game {

void VehicleMissionClock::onFrame() {
    GamePlayTimer* t = timer.get();
    const UIManager* ui = UIManager::Instance.get();
    if (!t || !ui || !t->enabled()) return;
    if (widgets::isActive(ui->complete) || widgets::isActive(ui->failed)) {
        t->setEnabled(false);  // the time shown is the time it took
        return;
    }
    if (t->finalcountdown > 0 || timedOut_) return;
    // Latched, so the banner and the prompt are triggered once; the next frame finds the failure
    // banner active and stops the timer.
    timedOut_ = true;
    grit::log::info("Out of time: the vehicle mission is lost");
    widgets::setActive(ui->failed, true);
    ObjectiveHandler::ShowPrompt(outOfTimePrompt);
}

}  // namespace game
