/*
 * Turns a trigger contact into the end of a vehicle mission, decided by the tag of the touched
 * object. onTriggerEnter only forwards to touched, which can also be called directly with a
 * marker. A missing UI manager or body costs just its own part of the result, and each is logged
 * once.
 */
#include "game/vehicles/vehicle_trigger.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/flow/ui_manager.h"

namespace game {

void VehicleTrigger::onTriggerEnter(grit::Collider& other) {
    touched(other.object());
}

void VehicleTrigger::touched(grit::SceneObject& marker) {
    // A marker switched off earlier in this step (another collider of the same vehicle met it)
    // is gone already.
    if (!marker.activeInHierarchy()) return;
    const bool win = marker.compareTag("win");
    const bool lose = marker.compareTag("lose");
    if (!win && !lose) return;
    UIManager* ui = UIManager::Instance.get();
    if (!ui && !warnedNoManager_) {
        warnedNoManager_ = true;
        grit::log::warning("VehicleTrigger on '" + object().path() +
                           "': no UIManager to show the mission's banner");
    }
    grit::log::info("Vehicle '" + object().name() + "' reached the " + (win ? "win" : "lose") +
                    " marker '" + marker.name() + "'");
    if (win) {
        // Switched off first and whether or not a banner exists, so the vehicle's other colliders
        // fail the active check above. A "lose" marker stays active and can be touched again.
        marker.setActive(false);
        if (ui)
            if (grit::SceneObject* banner = ui->complete.get()) banner->setActive(true);
        if (grit::Body* body = object().getComponent<grit::Body>()) {
            body->setKinematic(true);
        } else if (!warnedNoBody_) {
            warnedNoBody_ = true;
            grit::log::warning("VehicleTrigger on '" + object().path() +
                               "': no rigid body to stop at the win marker");
        }
    }
    if (lose && ui)
        if (grit::SceneObject* banner = ui->failed.get()) banner->setActive(true);
}

}  // namespace game
