#pragma once
// A message shown on the shared message panel while the player stands in the volume. Leaving
// any such volume hides the panel and clears its text.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/ui/text.h"

namespace game {

class UIMenssengerTrigger : public grit::Component {
  public:
    /// The message panel; found by MessageFieldName at start.
    grit::Ref<grit::SceneObject> TextPanel;
    /// The text widget inside the panel; found at start.
    grit::Ref<grit::Text> TextTarget;
    std::string TextToShow;
    std::string PlayerTag = "Player";
    std::string MessageFieldName = "MenssagesPanel";
    /// The volume's box; not used in play.
    grit::Ref<grit::BoxCollider> boxcollider;

    void onFirstFrame() override;
    void onTriggerEnter(grit::Collider& other) override;
    void onTriggerExit(grit::Collider& other) override;

    void ShowMenssage();
    void HideMenssage();

    static void reflect(grit::TypeBuilder<UIMenssengerTrigger>& t) {
        using T = UIMenssengerTrigger;
        t.field("TextPanel", &T::TextPanel)
            .field("TextTarget", &T::TextTarget)
            .field("TextToShow", &T::TextToShow)
            .field("PlayerTag", &T::PlayerTag)
            .field("MessageFieldName", &T::MessageFieldName)
            .field("boxcollider", &T::boxcollider)
            .method("ShowMenssage", &T::ShowMenssage)
            .method("HideMenssage", &T::HideMenssage);
    }
};

}  // namespace game
