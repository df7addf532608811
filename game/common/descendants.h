#pragma once
// Finding a part of a character or prop by name anywhere below it (a muzzle, a grip), where its
// path depends on the skeleton it hangs from.
#include <string_view>

namespace grit {
class SceneObject;
}

namespace game {

/// The first object named `name` below `root`, depth first in child order; null when none.
grit::SceneObject* findDescendant(grit::SceneObject& root, std::string_view name);

}  // namespace game
