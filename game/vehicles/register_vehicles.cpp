#include "game/vehicles/register_vehicles.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/vehicles/stunt_mode_script.h"

namespace game {

void registerVehicleTypes(grit::TypeRegistry& types) {
    types.add<StuntModeScript>("StuntModeScript");
}

}  // namespace game
