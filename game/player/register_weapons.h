#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// The player's weapons, their hand positions and the ammunition box.
void registerWeaponTypes(grit::TypeRegistry& types);

}  // namespace game
