#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {
/// The currency store and the gun shop.
void registerEconomyTypes(grit::TypeRegistry& types);
}  // namespace game
