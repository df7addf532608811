#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// Projectiles and the other combat components.
void registerCombatTypes(grit::TypeRegistry& types);

}  // namespace game
