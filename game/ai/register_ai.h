#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// Registers the enemy agent's component types.
void registerAiTypes(grit::TypeRegistry& types);

}  // namespace game
