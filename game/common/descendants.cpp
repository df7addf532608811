/*
 * Searches a hierarchy by recursion: each child is tested before its own subtree, and that subtree
 * before the next sibling. The root itself is not tested.
 */
#include "game/common/descendants.h"

#include "engine/core/scene_object.h"

namespace game {

grit::SceneObject* findDescendant(grit::SceneObject& root, std::string_view name) {
    for (grit::SceneObject* c : root.children()) {
        if (c->name() == name) return c;
        if (grit::SceneObject* d = findDescendant(*c, name)) return d;
    }
    return nullptr;
}

}  // namespace game
