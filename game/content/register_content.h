#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {
/// Downloaded content: the bundle loader and the extra missions window.
void registerContentTypes(grit::TypeRegistry& types);
}  // namespace game
