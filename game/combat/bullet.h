#pragma once
// A projectile: flies from the muzzle to the point the weapon's aim ray hit (or straight on
// when it hit nothing), and on its first counted contact leaves an impact effect and, except
// for physical projectiles, a bullet hole stuck to the surface, then removes itself. Damage
// receivers recognise it by the tag "Bullet" and read bulletDamage; it deals no damage itself.
// Projectiles, effects and holes come from the engine's pools when it has them: a projectile
// switched on again flies anew.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"

namespace grit {
class Body;
}

namespace game {

class Bullet : public grit::Component {
  public:
    enum class BulletMovementType : int { Physics = 0, Calculated = 1, Teleport = 2 };

    /// Flight speed, units per second, for every movement type.
    float BulletVelocity = 0;
    /// Templates: the impact effect and the decal (the decal is not used by Physics).
    std::string DestroyBulletParticle;
    std::string BulletHole;
    /// Damage receivers read from the projectile.
    int bulletDamage = 5;
    /// Surface normal at the aim point; set by the weapon.
    grit::Vec3 DestroyBulletRotation;
    BulletMovementType MovementType = BulletMovementType::Physics;
    /// Where the weapon's aim ray hit; the origin means there is no aim point.
    grit::Vec3 FinalPoint;
    /// The character that fired it, when a receiver must tell sides apart (an enemy's rounds
    /// hurt the player, not the enemies); empty for the player's own guns.
    grit::Ref<grit::SceneObject> shooter;

    void onEnabled() override;
    void onFirstFrame() override;
    void onFixedStep() override;
    void onCollisionEnter(const grit::Collision& c) override;

    /// Destroys the projectile (after the current step). Also the delayed call's name.
    void DestroyBullet();

    /// The aim point counts as set when it is not the origin.
    bool hasFinalPoint() const;

    static void reflect(grit::TypeBuilder<Bullet>& t);

  private:
    void prepare();
    grit::Ref<grit::Body> rb;
    bool prepared_ = false;
    bool spent_ = false;
};

}  // namespace game
