#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {
/// Game flow, progress, economy and the ad stand-in.
void registerFlowTypes(grit::TypeRegistry& types);
void registerEconomyTypes(grit::TypeRegistry& types);
}  // namespace game
