#pragma once
// Enemy rounds on the player: a projectile fired by another character that meets the player's
// body takes its damage from the player's health and is gone. The player's own rounds, which
// start beside the body, are not the receiver's business.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"

namespace game {

class ThirdPersonController;

class PlayerDamageReceiver : public grit::Component {
  public:
    void onFirstFrame() override;
    void onCollisionEnter(const grit::Collision& c) override;
    void onTriggerEnter(grit::Collider& other) override;

    /// Rounds taken since the start.
    int hitsTaken() const { return hits_; }
    /// Where the last round came from (its shooter's position when it struck).
    grit::Vec3 lastShotFrom() const { return lastFrom_; }
    /// Game time of the last round taken; negative before the first.
    double lastHitTime() const { return lastTime_; }

    static void reflect(grit::TypeBuilder<PlayerDamageReceiver>&) {}

  private:
    void take(grit::SceneObject& round);
    grit::Ref<ThirdPersonController> player_;
    grit::Ref<grit::SceneObject> lastRound_;
    grit::Vec3 lastFrom_;
    double lastTime_ = -1;
    int hits_ = 0;
};

}  // namespace game
