#pragma once
// Space toggles invisibility: the body takes a ghostly colour and the character loses its tag,
// so agents no longer take it for a target; a second press gives both back.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"

namespace grit::render {
class MeshRenderer;
}

namespace game {

class TurnInvisible : public grit::Component {
  public:
    /// The object whose renderers (its own and its children's) change colour.
    grit::Ref<grit::SceneObject> body;
    /// The colour of the invisible body.
    grit::Color invisibleMat{0.55f, 0.75f, 0.95f, 1};
    grit::Ref<grit::AudioSource> invisibleAudio, returnAudio;
    bool invisibleOnStart = false;

    void onFirstFrame() override;
    void onFrame() override;
    /// Toggles between invisible and seen.
    void Toggle();
    bool invisible() const { return state; }

    static void reflect(grit::TypeBuilder<TurnInvisible>& t) {
        t.field("body", &TurnInvisible::body)
            .field("invisibleMat", &TurnInvisible::invisibleMat)
            .field("invisibleAudio", &TurnInvisible::invisibleAudio)
            .field("returnAudio", &TurnInvisible::returnAudio)
            .field("invisibleOnStart", &TurnInvisible::invisibleOnStart)
            .method("Toggle", &TurnInvisible::Toggle);
    }

  private:
    void disappear();
    void appear();
    std::vector<grit::render::MeshRenderer*> renderers() const;

    bool state = false;
    std::string defaultTag;
    /// The body's colours, one per renderer in scene order.
    std::vector<grit::Color> defaultMat;
};

}  // namespace game
