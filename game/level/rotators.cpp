/*
 * Turns each object a little every frame by rate times frame time, skipping the write when there
 * is no turn.
 */
#include "game/level/rotators.h"

#include "engine/core/engine.h"
#include "engine/math/quat.h"

namespace game {

void Rotate1::onFrame() {
    const float k = static_cast<float>(speed * engine().time().unscaledDeltaTime);
    if (k != 0) object().rotateLocal(Vector3 * k);
}

void OrraTPSAutoRotator::onFrame() {
    const grit::Vec3 turn = RotateAxis * (Speed * engine().time().deltaTime);
    if (turn == grit::Vec3{}) return;
    grit::SceneObject& self = object();
    const grit::Quat delta = grit::Quat::euler(turn);
    // Multiplying the step on the right turns about the object's own axes, on the left about the
    // world's. Speed 2 with an axis of (0, 45, 0) gives 90 degrees per second.
    self.setRotation(Space == RotationSpace::Self ? self.rotation() * delta
                                                  : delta * self.rotation());
}

}  // namespace game
