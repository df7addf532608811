#pragma once
// The stunt mode: the vehicle that drove into the mode's gate is put at the start point, and
// the stunt tracks are switched on one after another as each is finished. UI buttons and scene
// events call its operations by name.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class StuntModeScript : public grit::Component {
  public:
    /// The last one started.
    static inline grit::Ref<StuntModeScript> Instance;

    /// The stunt tracks, in play order.
    std::vector<grit::Ref<grit::SceneObject>> Tracks;
    /// The start point.
    grit::Ref<grit::SceneObject> playerPosition;
    /// Index of the active track.
    int rampIndex = 0;
    /// The vehicle to move; the mode's gate sets it to the vehicle that entered.
    grit::Ref<grit::SceneObject> player;
    /// The completion banner's subtitle and button label, and what they say once the last
    /// track is on (an empty text leaves its widget as it is).
    grit::Ref<grit::SceneObject> bannerSubtitle;
    std::string lastSubtitle;
    grit::Ref<grit::SceneObject> bannerButtonLabel;
    std::string lastButtonLabel;

    void onFirstFrame() override;

    /// Shows the stunt-mode prompt.
    void ActiveInstructions();
    /// Puts the vehicle at the start and switches the first track on.
    void PlayStuntsMode();
    /// Switches a track on; tracks already on stay on.
    void ActiveRamps(int index);
    /// The next track, after a finished one; past the last one the level is won.
    void NextTrack();

    static void reflect(grit::TypeBuilder<StuntModeScript>& t) {
        t.field("Tracks", &StuntModeScript::Tracks)
            .field("playerPosition", &StuntModeScript::playerPosition)
            .field("rampIndex", &StuntModeScript::rampIndex)
            .field("player", &StuntModeScript::player)
            .field("bannerSubtitle", &StuntModeScript::bannerSubtitle)
            .field("lastSubtitle", &StuntModeScript::lastSubtitle)
            .field("bannerButtonLabel", &StuntModeScript::bannerButtonLabel)
            .field("lastButtonLabel", &StuntModeScript::lastButtonLabel)
            .method("ActiveInstructions", &StuntModeScript::ActiveInstructions)
            .method("PlayStuntsMode", &StuntModeScript::PlayStuntsMode)
            .method("ActiveRamps", &StuntModeScript::ActiveRamps)
            .method("NextTrack", &StuntModeScript::NextTrack);
    }

  private:
    void releaseVehicle();
    bool warnedNoPlayer_ = false;
    bool warnedTrack_ = false;
};

}  // namespace game
