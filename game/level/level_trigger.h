#pragma once
// A rescue point with a blackout: a second after the player arrives the screen fades to black,
// the rescued character is taken away unseen, the screen fades back with a prompt, and the next
// point of the mission comes on while this one switches itself off.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class LevelTrigger : public grit::Component {
  public:
    /// Prompt shown as the screen comes back.
    std::string instruction;
    /// Switched on at the end.
    grit::Ref<grit::SceneObject> nextPoint;
    /// The rescued character, switched off while the screen is black.
    grit::Ref<grit::SceneObject> targetGirl;
    /// The full-screen overlay image.
    grit::Ref<grit::SceneObject> image;

    void onTriggerEnter(grit::Collider& other) override;
    bool running() const { return running_; }

    static void reflect(grit::TypeBuilder<LevelTrigger>& t) {
        t.field("instruction", &LevelTrigger::instruction)
            .field("nextPoint", &LevelTrigger::nextPoint)
            .field("targetGirl", &LevelTrigger::targetGirl)
            .field("image", &LevelTrigger::image);
    }

  private:
    grit::Sequence Rescue();
    bool running_ = false;
};

}  // namespace game
