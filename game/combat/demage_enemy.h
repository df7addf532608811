#pragma once
// Lets an attack event hurt the scene's Health-carrying enemy agent when this object is within
// 2 units of it, and keeps that enemy's health bar easing toward its health fraction.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace grit {
class Image;
}

namespace game {

class Health;
class VigilAI;

class DemageEnemy : public grit::Component {
  public:
    /// A blow lands closer than this.
    static constexpr float kReach = 2;
    static constexpr float kDamage = 10;
    /// Fraction of the gap to the health fraction the bar closes per second of frame time x 0.1.
    static constexpr float kBarRate = 10;

    grit::Ref<VigilAI> vigilAI;
    /// Fill amount 0..1.
    grit::Ref<grit::Image> HealthBar;

    void onFirstFrame() override;
    void onFrame() override;

    void HitEnemy();

    static void reflect(grit::TypeBuilder<DemageEnemy>& t);

  private:
    grit::Ref<grit::SceneObject> enemy;
    bool isDetecting = false;
    /// The scene's first hit behaviour (found by its registered name).
    grit::Ref<grit::Component> hitState;
    grit::Ref<Health> vigilHealth;
};

}  // namespace game
