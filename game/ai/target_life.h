#pragma once
// Whether a target can still be fought: the player and the agents die for good, and a body left
// on the ground is neither seen as a threat nor struck.
#include "engine/core/scene_object.h"

namespace game {

/// The target (or the character it is part of) is a dead player or a dead agent.
bool isDeadTarget(const grit::SceneObject& target);

}  // namespace game
