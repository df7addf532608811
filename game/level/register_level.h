#pragma once
namespace grit {
class TypeRegistry;
}

namespace game {

/// Mission pieces placed in level groups: start points, alarms, the fail on death, trigger
/// volumes, doors and props.
void registerLevelTypes(grit::TypeRegistry& types);

}  // namespace game
