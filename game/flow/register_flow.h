#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {
/// Game flow and progress, and the stand-in ad scheduler.
void registerFlowTypes(grit::TypeRegistry& types);
}  // namespace game
