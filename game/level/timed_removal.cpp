/*
 * Removes objects through the engine's delayed destroy or a delayed call that switches them off.
 */
#include "game/level/timed_removal.h"

#include "engine/core/engine.h"
#include "game/common/scene_names.h"
#include "game/level/volume_entrant.h"

namespace game {

void AutoDestroy::onFirstFrame() {
    engine().destroy(object(), SecondsToDestroy);
}

void AutoDisable::onFirstFrame() {
    // The string must match the name that reflect() gives to Disable.
    callLater("Disable", SecondsToDisable);
}

void AutoDisable::Disable() {
    object().setActive(false);
}

void Particle_Distroy::onTriggerEnter(grit::Collider& other) {
    if (entrantTagged(other, tags::Player) || entrantTagged(other, tags::Car))
        engine().destroy(object(), 1);
}

}  // namespace game
