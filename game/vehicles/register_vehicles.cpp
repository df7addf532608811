/*
 * Adds the vehicle components and the level scripts around them to the engine's type registry,
 * each under a string equal to its class name. registerGameTypes calls this along with the other
 * areas' functions.
 */
#include "game/vehicles/register_vehicles.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/vehicles/bike_lights.h"
#include "game/vehicles/mesh_collider_correct.h"
#include "game/vehicles/mission_banner.h"
#include "game/vehicles/motorcycle_suspension_scaler.h"
#include "game/vehicles/stunt_mode_script.h"
#include "game/vehicles/vehicle.h"
#include "game/vehicles/vehicle_mission_clock.h"
#include "game/vehicles/vehicle_trigger.h"

namespace game {

void registerVehicleTypes(grit::TypeRegistry& types) {
    // The strings are separate from the classes, so renaming a class does not rename its
    // registered type.
    types.add<Vehicle>("Vehicle");
    types.add<MeshColliderCorrect>("MeshColliderCorrect");
    types.add<MotorcycleSuspensionScaler>("MotorcycleSuspensionScaler");
    types.add<VehicleTrigger>("VehicleTrigger");
    types.add<BikeLights>("BikeLights");
    types.add<StuntModeScript>("StuntModeScript");
    types.add<VehicleMissionClock>("VehicleMissionClock");
    types.add<MissionBanner>("MissionBanner");
}

}  // namespace game
