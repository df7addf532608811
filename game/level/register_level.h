#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// Mission pieces placed in level groups: start points, alarms, the fail on death.
void registerLevelTypes(grit::TypeRegistry& types);

}  // namespace game
