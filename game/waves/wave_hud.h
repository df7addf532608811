#pragma once
// The wave mode's live count on the HUD: "ENEMIES n" while a wave runs, "NEXT WAVE IN n" during
// the pause before one. The label is written only when what it says changes.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class S_WaveManager;

class WaveHud : public grit::Component {
  public:
    /// The manager shown; the scene's first when empty.
    grit::Ref<S_WaveManager> waves;
    grit::Ref<grit::SceneObject> aliveLabel;

    void onFrame() override;

    static void reflect(grit::TypeBuilder<WaveHud>& t) {
        t.field("waves", &WaveHud::waves).field("aliveLabel", &WaveHud::aliveLabel);
    }

  private:
    int shownCount_ = -1;
    bool shownPause_ = false;
};

}  // namespace game
