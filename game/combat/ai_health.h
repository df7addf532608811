#pragma once
// Health of the scripted fleeing character: every projectile takes 25; at zero its "isDead"
// animation flag is raised and, 3 seconds later, the mission is won and the character removed.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace grit {
class Animator;
class Collider;
}  // namespace grit

namespace game {

class AI_Health : public grit::Component {
  public:
    static inline grit::Ref<AI_Health> Instance;
    /// Health every projectile takes, whatever its own damage.
    static constexpr float kBulletDamage = 25;

    /// Set to 100 before the first frame.
    float health = 100;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onTriggerEnter(grit::Collider& other) override;
    void onCollisionEnter(const grit::Collision& c) override;

    /// A death sequence is running (it starts once, however many projectiles arrive).
    bool dying() const { return dying_; }

    static void reflect(grit::TypeBuilder<AI_Health>& t) { t.field("health", &AI_Health::health); }

  private:
    void bulletHit();
    grit::Sequence missionComplete();
    /// The fleeing character's animation controller, when that character is in the scene.
    grit::Animator* fleeingAnimator() const;
    void setDeadFlag(bool dead);
    bool dying_ = false;
};

}  // namespace game
