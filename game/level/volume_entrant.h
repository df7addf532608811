#pragma once
// Who entered a trigger volume. A collider that moves with a body belongs to that body's object
// (a car's wheel arch, a character's fist), so a tag is looked for on the collider's own object
// first and then on its body's object.
#include <string_view>

namespace grit {
class Collider;
class SceneObject;
class Engine;
}  // namespace grit

namespace game {

/// The object that entered: the collider's body's object, else the collider's own.
grit::SceneObject& entrantOf(grit::Collider& other);
/// The collider's object or its body's object carries `tag`.
bool entrantTagged(grit::Collider& other, std::string_view tag);
/// The object carrying `tag`: the collider's own, else its body's; null when neither does.
grit::SceneObject* taggedEntrant(grit::Collider& other, std::string_view tag);
/// Play is on: no scene is being unloaded and no level group is being switched at level start.
/// Scripts that count their own switching off use it, so that neither counts.
bool duringPlay(grit::Engine& engine);

}  // namespace game
