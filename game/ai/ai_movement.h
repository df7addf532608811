#pragma once
// A character that flees to the spot tagged "AITrigger": it walks while the player is far and
// runs once the player is within 15 metres; when its health (AI_Health) is gone it stops.
#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_agent.h"

namespace game {

class AI_Movement : public grit::Component {
  public:
    /// The last one created.
    static inline grit::Ref<AI_Movement> Instance;
    /// The player within this distance (metres, inclusive) makes it run.
    static constexpr float kRunDistance = 15;
    static constexpr float kRunSpeed = 3.5f;
    static constexpr float kWalkSpeed = 1;

    /// On the same character, found when created.
    grit::Ref<grit::NavAgent> Agent;
    /// The first one on the character or its children, found before the first frame.
    grit::Ref<grit::Animator> AI_anim;
    /// The object tagged "Player", found before the first frame.
    grit::Ref<grit::SceneObject> Player;
    /// Distance to the player, refreshed every frame.
    float Distance = 0;
    /// The object tagged "AITrigger", looked up again every frame.
    grit::Ref<grit::SceneObject> destination;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<AI_Movement>& t) {
        t.field("Agent", &AI_Movement::Agent)
            .field("AI_anim", &AI_Movement::AI_anim)
            .field("Player", &AI_Movement::Player)
            .field("Distance", &AI_Movement::Distance)
            .field("destination", &AI_Movement::destination);
    }

  private:
    void setForward(float value);
};

}  // namespace game
