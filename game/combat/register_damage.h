#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// The damage receivers and the health store they lower.
void registerDamageTypes(grit::TypeRegistry& types);

}  // namespace game
