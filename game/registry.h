#pragma once
// Registers every game component type with the engine's reflection registry.
namespace grit {
class TypeRegistry;
}

namespace game {
void registerGameTypes(grit::TypeRegistry& types);
}
