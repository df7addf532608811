#pragma once
// Space switches a waiting object on (a cube that drops into an agent's sight).
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class DropCube : public grit::Component {
  public:
    grit::Ref<grit::SceneObject> cube;

    void onFrame() override;

    static void reflect(grit::TypeBuilder<DropCube>& t) { t.field("cube", &DropCube::cube); }
};

}  // namespace game
