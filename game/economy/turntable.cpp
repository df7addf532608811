/*
 * Adds a small turn to the object's local rotation each frame: at 30 degrees per second, a 0.02 s
 * frame adds 0.6 degrees.
 */
#include "game/economy/turntable.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/quat.h"

namespace game {

void Turntable::onFrame() {
    const grit::FrameTime& t = engine().time();
    const float dt = static_cast<float>(unscaled ? t.unscaledDeltaTime : t.deltaTime);
    // A NaN would stay in the rotation, since each frame builds on the last.
    if (!std::isfinite(dt) || !std::isfinite(degreesPerSecond)) return;
    grit::SceneObject& o = object();
    o.setLocalRotation(grit::Quat::angleAxis(degreesPerSecond * dt, grit::Vec3::up()) *
                       o.localRotation());
}

}  // namespace game
