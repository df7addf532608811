#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {
/// The currency store, the gun shop and the daily rewards.
void registerEconomyTypes(grit::TypeRegistry& types);
}  // namespace game
