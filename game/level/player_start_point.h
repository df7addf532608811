#pragma once
// Where the player stands when its level group is switched on: the whole player rig (character
// and camera) is moved so that the character stands here with this heading, before the rig's
// first frame or in the same frame.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class PlayerStartPoint : public grit::Component {
  public:
    /// The object moved with the player; the player character's topmost ancestor when empty.
    grit::Ref<grit::SceneObject> rig;

    void onFirstFrame() override;

    static void reflect(grit::TypeBuilder<PlayerStartPoint>& t) {
        t.field("rig", &PlayerStartPoint::rig);
    }
};

}  // namespace game
