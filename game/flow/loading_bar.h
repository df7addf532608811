#pragma once
// The loading panel's progress bar: fills an image from empty to full over the loading delay
// each time the panel is switched on.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class LoadingBar : public grit::Component {
  public:
    /// Filled image showing the progress.
    grit::Ref<grit::SceneObject> fill;
    /// Seconds of scaled time from empty to full.
    float seconds = 3;

    void onEnabled() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<LoadingBar>& t) {
        t.field("fill", &LoadingBar::fill).field("seconds", &LoadingBar::seconds);
    }

  private:
    float elapsed_ = 0;
};

}  // namespace game
