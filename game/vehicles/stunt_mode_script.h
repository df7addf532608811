#pragma once
// The stunt mode: the vehicle that drove through the stunt gate is put at the start point and
// the stunt tracks are switched on one after another, each step started from the panels.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class StuntModeScript : public grit::Component {
  public:
    /// The last one started.
    static inline grit::Ref<StuntModeScript> Instance;

    /// The stunt tracks in play order.
    std::vector<grit::Ref<grit::SceneObject>> Tracks;
    /// Where the vehicle is put when the stunts start.
    grit::Ref<grit::SceneObject> playerPosition;
    /// The track switched on last.
    int rampIndex = 0;
    /// The vehicle to move; the stunt gate sets it.
    grit::Ref<grit::SceneObject> player;

    void onFirstFrame() override;

    void PlayStuntsMode();
    /// Shows the stunt-mode prompt.
    void ActiveInstructions();
    void ActiveRamps(int index);
    void NextTrack();

    static void reflect(grit::TypeBuilder<StuntModeScript>& t) {
        t.field("Tracks", &StuntModeScript::Tracks)
            .field("playerPosition", &StuntModeScript::playerPosition)
            .field("rampIndex", &StuntModeScript::rampIndex)
            .field("player", &StuntModeScript::player)
            .method("PlayStuntsMode", &StuntModeScript::PlayStuntsMode)
            .method("ActiveInstructions", &StuntModeScript::ActiveInstructions)
            .method("ActiveRamps", &StuntModeScript::ActiveRamps)
            .method("NextTrack", &StuntModeScript::NextTrack);
    }
};

}  // namespace game
