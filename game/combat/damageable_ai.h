#pragma once
// Damage for an enemy driven by the melee agent package: projectiles and vehicles hurt it
// through the agent's damage entry point; Died() takes it off the live-enemy list and the
// minimap at once and out of the scene 10 seconds later (destroyed, or switched off for a pool).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/ui/bound_call.h"

namespace grit {
class Collider;
class MeleeAgent;
}  // namespace grit

namespace game {

class DamageableAI : public grit::Component {
  public:
    /// Damage every vehicle hit does.
    static constexpr int kVehicleDamage = 25;
    /// Ragdoll force passed with every hit.
    static constexpr int kRagdollForce = 100;
    /// Detection radius of a hurt agent with pissedOffWhenShot.
    static constexpr int kPissedOffRadius = 100;
    /// Seconds from Died() to the object's removal.
    static constexpr double kRemoveDelay = 10;

    grit::Ref<grit::MeleeAgent> aiSystem;
    /// Hit colliders switched on and made solid 0.5 s after start.
    std::vector<grit::Ref<grit::Collider>> damageColliders;
    /// A hurt agent notices everything within kPissedOffRadius.
    bool pissedOffWhenShot = true;
    /// Raised when a vehicle hits the enemy.
    std::vector<grit::BoundCall> onVehicleCollision;
    /// 10 s after death the object is switched off rather than destroyed, so the pool it came
    /// from can bring it back (wave enemies).
    bool switchOffWhenRemoved = false;

    void onFirstFrame() override;
    void onTriggerEnter(grit::Collider& other) override;
    void onCollisionEnter(const grit::Collision& c) override;
    void onCollisionStay(const grit::Collision& c) override;
    void onDisabled() override;

    void TakeGenericDamage(int damage);
    void Died();
    void carcollision();

    static void reflect(grit::TypeBuilder<DamageableAI>& t);

  private:
    grit::Sequence armColliders();
    grit::Sequence removeLater();
    void bulletHit(grit::SceneObject& projectile, const char* message);
    void hurt(int damage);
    bool dying_ = false;
};

}  // namespace game
