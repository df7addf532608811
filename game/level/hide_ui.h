#pragma once
// Tab shows or hides a piece of the interface.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class HideUI : public grit::Component {
  public:
    grit::Ref<grit::SceneObject> target;
    void onFrame() override;
    static void reflect(grit::TypeBuilder<HideUI>& t) { t.field("target", &HideUI::target); }
};

/// Takes its object's minimap marker off the map when the object is switched off or destroyed.
class Enable_Disable : public grit::Component {
  public:
    void onDisabled() override;
};

}  // namespace game
