#pragma once
// A one-shot message point: the first time the player walks in, it shows its prompt, switches off
// its marker (its first child) and the marker's sound, and switches the mission's next objects on.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class TriggerMessageScript : public grit::Component {
  public:
    /// Prompt shown on the first entry.
    std::string triggerInstruction;
    /// Switched on at the first entry.
    grit::Ref<grit::SceneObject> missionObjects;

    void onFirstFrame() override;
    void onTriggerEnter(grit::Collider& other) override;
    bool triggered() const { return IsTriggered; }

    static void reflect(grit::TypeBuilder<TriggerMessageScript>& t) {
        t.field("triggerInstruction", &TriggerMessageScript::triggerInstruction)
            .field("missionObjects", &TriggerMessageScript::missionObjects);
    }

  private:
    bool IsTriggered = false;
    /// The marker's sound, on this object.
    grit::Ref<grit::AudioSource> audioSource;
};

}  // namespace game
