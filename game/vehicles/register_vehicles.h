#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// Cars and motorcycles and the level scripts around them.
void registerVehicleTypes(grit::TypeRegistry& types);

}  // namespace game
