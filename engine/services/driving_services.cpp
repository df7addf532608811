// Registering the chase's services for scene files: the AI driver and the waypoint indicator.
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "engine/services/indicator_arrow.h"
#include "engine/services/melee_agent.h"
#include "engine/services/vehicle_ai_driver.h"
#include "engine/services/waypoint_indicator.h"

namespace grit {

void registerDrivingServiceTypes(TypeRegistry& types) {
    types.add<VehicleAiDriver>("VehicleAiDriver");
    types.add<WaypointIndicator>("WaypointIndicator");
    types.add<IndicatorArrow>("IndicatorArrow");
}

}  // namespace grit
