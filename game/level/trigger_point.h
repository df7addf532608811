#pragma once
// A destination that fades the screen to black: a second after the player arrives, the
// full-screen overlay fades in over three seconds. It reacts to every arrival.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class TriggerPoint : public grit::Component {
  public:
    /// The full-screen overlay image; switched on at start (give it opacity 0).
    grit::Ref<grit::SceneObject> fadeImage;

    void onFirstFrame() override;
    void onTriggerEnter(grit::Collider& other) override;

    static void reflect(grit::TypeBuilder<TriggerPoint>& t) {
        t.field("fadeImage", &TriggerPoint::fadeImage);
    }

  private:
    grit::Sequence FadeOut();
};

}  // namespace game
