/*
 * Casts a short ray to each side every frame, flips the direction flag on a hit, then slides the
 * target along its own right axis.
 */
#include "game/level/shoot_target_movement.h"

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace game {

void ShootTargetMovement::onFrame() {
    grit::SceneObject& self = object();
    if (auto* physics = engine().system<grit::PhysicsWorld>()) {
        const grit::Vec3 from = self.position() + self.up() * 0.5f;
        constexpr float kReach = 0.5f;
        if (physics->raycast(from, self.right(), kReach, grit::kDefaultRaycastLayers))
            rightmovement = !rightmovement;
        if (physics->raycast(from, -self.right(), kReach, grit::kDefaultRaycastLayers))
            rightmovement = !rightmovement;
    }
    // Speed 2 over a 0.02 s frame moves it 0.04 m. Without a physics world the rays are skipped
    // and it slides on.
    const float step = Speed * engine().time().deltaTime;
    self.setPosition(self.position() + self.right() * (rightmovement ? step : -step));
}

}  // namespace game
