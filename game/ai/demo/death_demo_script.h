#pragma once
// Bullet damage for an enemy agent: every projectile entering the agent's trigger volume plays a
// short hit and takes 20 health; the first projectile after health reached zero kills the agent,
// counts the kill for the mission and switches the character off three seconds later.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/ai/vigil_ai.h"

namespace game {

class Health;

class DeathDemoScript : public grit::Component {
  public:
    static constexpr float kBulletDamage = 20;
    static constexpr double kSwitchOffDelay = 3;

    /// The agent hit; the one on this object when empty.
    grit::Ref<VigilAI> vigilAI;

    void onFirstFrame() override;
    void onTriggerEnter(grit::Collider& other) override;

    /// A blow from a scene event: the same hit with a longer hit state.
    void HitEnemy();
    /// Switches the character off (called by name after the death).
    void Destroy();

    static void reflect(grit::TypeBuilder<DeathDemoScript>& t) {
        t.field("vigilAI", &DeathDemoScript::vigilAI)
            .method("HitEnemy", &DeathDemoScript::HitEnemy)
            .method("Destroy", &DeathDemoScript::Destroy);
    }

  private:
    void hit(float hitDuration);
    void die();
    grit::Ref<grit::Component> hitState;
    grit::Ref<Health> health;
};

}  // namespace game
