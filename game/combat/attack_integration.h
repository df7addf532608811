#pragma once
// On an enemy of the melee agent package: its blow event (TarnAttackEvent) takes `demage` from
// the player's health when the player is closer than 2 units.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class AttackIntegration : public grit::Component {
  public:
    static constexpr float kReach = 2;

    int demage = 0;

    void onFirstFrame() override;
    void onFrame() override;

    void TarnAttackEvent();

    static void reflect(grit::TypeBuilder<AttackIntegration>& t) {
        t.field("demage", &AttackIntegration::demage)
            .method("TarnAttackEvent", &AttackIntegration::TarnAttackEvent);
    }

  private:
    grit::Ref<grit::SceneObject> player;
    bool isDetecting = false;
};

}  // namespace game
