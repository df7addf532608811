#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// Registers the enemy agent's component types.
void registerAiTypes(grit::TypeRegistry& types);
/// Registers the chase (HandleAi, AI_Distance) and the fleeing character (AI_Movement).
void registerChaseAndFleeTypes(grit::TypeRegistry& types);

}  // namespace game
