/*
 * Gives the rigid body on the same object a single push on its first frame, first replacing the
 * configured vectors with random ones where asked.
 */
#include "game/combat/add_force_and_angular_velocity.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/body.h"

namespace game {

namespace {

// Separate statements fix the draw order as x, y, z, so a given generator state yields the same
// vector.
grit::Vec3 randomVector(grit::Random& random, float range) {
    const float x = random.range(-range, range);
    const float y = random.range(-range, range);
    const float z = random.range(-range, range);
    return {x, y, z};
}

}  // namespace

void AddForceAndAngularVelocity::onFirstFrame() {
    grit::Body* body = object().getComponent<grit::Body>();
    if (GenerateRandomForce) Force = randomVector(engine().random(), RandomForceRange);
    if (GenerateRandomAngularVelocity)
        AngularVelocity = randomVector(engine().random(), RandomAngularVelocityRange);
    if (!body) {
        grit::log::warning("AddForceAndAngularVelocity on " + object().name() +
                           " has no rigid body to push");
        return;
    }
    // The impulse adds to existing motion, whereas the angular velocity replaces the current spin.
    body->addRelativeForce(Force, grit::ForceMode::Impulse);
    body->setAngularVelocity(AngularVelocity);
}

}  // namespace game
