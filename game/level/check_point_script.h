#pragma once
// A checkpoint ring: the player on foot or in a car passing it counts one mission step, plays
// the checkpoint sound and hands over to the next ring (triger[1] on, this ring, triger[0], off).
// A body entering with several colliders (a car) counts once.
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class CheckPointScript : public grit::Component {
  public:
    /// Played when the ring is passed; keep it off the ring, which switches itself off.
    grit::Ref<grit::AudioSource> ChecpointAudio;
    /// This ring (entry 0) and the next one (entry 1).
    std::vector<grit::Ref<grit::SceneObject>> triger;

    void onTriggerEnter(grit::Collider& other) override;
    void onTriggerExit(grit::Collider& other) override;
    void onDisabled() override;

    static void reflect(grit::TypeBuilder<CheckPointScript>& t) {
        t.field("ChecpointAudio", &CheckPointScript::ChecpointAudio)
            .field("triger", &CheckPointScript::triger);
    }

  private:
    struct Inside {
        grit::Ref<grit::SceneObject> entrant;
        int colliders = 0;
    };
    void passed();
    /// Bodies inside with how many of their colliders, so a car's second collider is no pass.
    std::vector<Inside> inside_;
    bool warned_ = false;
};

}  // namespace game
