#pragma once
// A level's alarm: once raised (the player walks into its trigger volume, a scene event calls
// RaiseAlarm, or a guard of its group starts attacking) it sounds, shows a prompt, and sends every
// live agent of its group, on alert, to where the player was.
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class VigilAI;

class MissionAlarm : public grit::Component {
  public:
    /// The agents under this object answer the alarm.
    grit::Ref<grit::SceneObject> agentsRoot;
    /// A guard of the group attacking raises the alarm.
    bool raiseOnSighting = true;
    /// Seconds between the first attack and the alarm (the guard shouts first).
    float sightingDelay = 1.5f;
    grit::Ref<grit::AudioSource> siren;
    std::string prompt = "The alarm is up: they are coming for you!";
    bool raised = false;

    void onFrame() override;
    void onTriggerEnter(grit::Collider& other) override;

    void RaiseAlarm();

    static void reflect(grit::TypeBuilder<MissionAlarm>& t) {
        t.field("agentsRoot", &MissionAlarm::agentsRoot)
            .field("raiseOnSighting", &MissionAlarm::raiseOnSighting)
            .field("sightingDelay", &MissionAlarm::sightingDelay)
            .field("siren", &MissionAlarm::siren)
            .field("prompt", &MissionAlarm::prompt)
            .field("raised", &MissionAlarm::raised)
            .method("RaiseAlarm", &MissionAlarm::RaiseAlarm);
    }

  private:
    float sightingTimer_ = -1;
    /// Reused every frame while the alarm waits, so watching allocates nothing.
    std::vector<VigilAI*> agents_;
};

}  // namespace game
