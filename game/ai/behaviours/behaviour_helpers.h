#pragma once
// Small steps the attack and cover behaviours share: the call for help, the hostile-tag test,
// ranges drawn at random, directions, and casts that start at a character's feet.
#include <cstdint>
#include <string>

#include "engine/math/vec.h"

namespace grit {
class Random;
class SceneObject;
}  // namespace grit

namespace game {

class VigilAI;

/// Agents within `radius` on `layers` that answer calls, have no target and no fresher sighting
/// get the caller's last known target point and turn to attack.
void callAgentsToTarget(VigilAI& caller, float radius, uint32_t layers);

/// Whether `tag` is one of the agent's hostile tags.
bool isHostileTag(const VigilAI& ai, const std::string& tag);

/// A value drawn uniformly between the range's two ends.
float drawIn(grit::Random& random, grit::Vec2 range);

/// `d` normalised, or the zero vector when shorter than 1e-5.
grit::Vec3 directionOrZero(grit::Vec3 d);

/// Casts that run from a character's feet start this far up, so the floor it stands on never
/// counts as what blocks them.
constexpr float kFeetCastLift = 0.25f;

/// `hit` is `t` or one of its parts, or `t` lies below it.
bool isTargetHit(const grit::SceneObject* hit, const grit::SceneObject& t);

}  // namespace game
