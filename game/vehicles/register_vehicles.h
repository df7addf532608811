#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// The vehicle level scripts.
void registerVehicleTypes(grit::TypeRegistry& types);

}  // namespace game
