#pragma once
// A contact who meets the player: arriving in its volume shows the contact's words and, three
// seconds on, hands over a weapon (once); leaving sends it off along its path, and it goes
// 40 seconds after.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace grit {
class Animator;
class PathFollower;
}  // namespace grit

namespace game {

class AgentPoint : public grit::Component {
  public:
    static constexpr double kTalkDelay = 1;
    static constexpr double kHandOverDelay = 2;
    static constexpr double kWalkOffDelay = 10;
    static constexpr double kGoneDelay = 30;

    /// Switched off at the hand-over.
    grit::Ref<grit::SceneObject> briefcase;
    /// Switched on at the hand-over.
    grit::Ref<grit::SceneObject> weapon;
    /// Switched off at the hand-over.
    grit::Ref<grit::SceneObject> missionTrigger;
    /// Switched off 40 seconds after the player leaves.
    grit::Ref<grit::SceneObject> talkingChar;
    /// Prompt shown when the player arrives.
    std::string triggerInstruction;
    /// The hand-over happened.
    bool isTriggered = false;

    void onFirstFrame() override;
    void onTriggerStay(grit::Collider& other) override;
    void onTriggerExit(grit::Collider& other) override;

    static void reflect(grit::TypeBuilder<AgentPoint>& t) {
        t.field("briefcase", &AgentPoint::briefcase)
            .field("weapon", &AgentPoint::weapon)
            .field("missionTrigger", &AgentPoint::missionTrigger)
            .field("talkingChar", &AgentPoint::talkingChar)
            .field("triggerInstruction", &AgentPoint::triggerInstruction)
            .field("isTriggered", &AgentPoint::isTriggered);
    }

  private:
    grit::Sequence HandOver();
    grit::Sequence Leave();
    grit::Ref<grit::Animator> anim;
    grit::Ref<grit::PathFollower> follower;
    bool handingOver_ = false;
};

}  // namespace game
