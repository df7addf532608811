#pragma once
// A stealth mission's rules: the player must reach this object's trigger volume (the goal)
// without any guard under `guards` catching sight of them. A sighting tells the player and
// fails the mission a moment later; the goal reached unseen wins it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class StealthMission : public grit::Component {
  public:
    /// The agents under this object must not see the player.
    grit::Ref<grit::SceneObject> guards;
    std::string spottedPrompt = "You were spotted!";
    /// Seconds between the sighting and the fail panel.
    float failDelay = 1.5f;
    bool spotted = false;
    bool reached = false;

    void onFrame() override;
    void onTriggerEnter(grit::Collider& other) override;
    /// Shows the fail panel (called by name after a sighting).
    void Fail();

    static void reflect(grit::TypeBuilder<StealthMission>& t) {
        t.field("guards", &StealthMission::guards)
            .field("spottedPrompt", &StealthMission::spottedPrompt)
            .field("failDelay", &StealthMission::failDelay)
            .field("spotted", &StealthMission::spotted)
            .field("reached", &StealthMission::reached)
            .method("Fail", &StealthMission::Fail);
    }
};

}  // namespace game
