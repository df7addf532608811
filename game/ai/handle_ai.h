#pragma once
// The start of a car chase: a volume by the chase car that shows a prompt with a start button
// when the player arrives; the button sets the chase car going under its AI driver, shows the
// on-screen indicator over it and lets the chase's distance countdown start.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/services/vehicle_ai_driver.h"
#include "engine/services/waypoint_indicator.h"
#include "game/vehicles/vehicle.h"

namespace game {

class HandleAi : public grit::Component {
  public:
    /// Prompt panel with the start button.
    grit::Ref<grit::SceneObject> instructionPopup;
    /// The chase car's controller and AI driver, switched on at the start.
    grit::Ref<Vehicle> carController;
    grit::Ref<grit::VehicleAiDriver> carAiDriver;
    /// The marker over the chase car, switched on at the start.
    grit::Ref<grit::WaypointIndicator> indicator;

    void onTriggerEnter(grit::Collider& other) override;
    /// The prompt's start button: the chase begins.
    void ActiveAi();

    static void reflect(grit::TypeBuilder<HandleAi>& t) {
        t.field("instructionPopup", &HandleAi::instructionPopup)
            .field("carController", &HandleAi::carController)
            .field("carAiDriver", &HandleAi::carAiDriver)
            .field("indicator", &HandleAi::indicator)
            .method("ActiveAi", &HandleAi::ActiveAi);
    }
};

}  // namespace game
