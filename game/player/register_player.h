#pragma once
// Registers the player's components (input, controller, camera rig) for scene files.
namespace grit {
class TypeRegistry;
}

namespace game {
void registerPlayerTypes(grit::TypeRegistry& types);
}
