#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// The agent's bullet-damage script and the enemy blow on the player.
void registerAiDemoTypes(grit::TypeRegistry& types);

}  // namespace game
