#pragma once
// Small steps the attack and cover behaviours share: the call for help, the hostile-tag test,
// ranges drawn at random, directions, casts that start at a character's feet, and the geometry
// of a step back or a strafe step.
#include <cstdint>
#include <string>

#include "engine/math/vec.h"

namespace grit {
class Random;
class SceneObject;
}  // namespace grit

namespace game {

class VigilAI;
struct EngagementSettings;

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

/// Counts `sinceCall` up and, every callOthersTime while the agent has a target, calls the agents
/// nearby to it.
void callForHelpWhenDue(VigilAI& ai, const EngagementSettings& s, float& sinceCall, float dt);

/// Seconds of one strafe drawn from `range`; (-1, -1) strafes until blocked and draws nothing.
float drawStrafeSeconds(grit::Random& random, grit::Vec2 range);

/// The height of the agent's navigation body, 2 m without one.
float agentHeight(const VigilAI& ai);

/// The point a step back from the agent, about its height behind it, where backing away walks.
grit::Vec3 backStepPoint(VigilAI& ai, const grit::SceneObject& self, float height);

/// One strafe step round a target at `target`, `distance` away: where to walk, and the side.
struct StrafeStep {
    grit::Vec3 point;
    grit::Vec3 side;
};
StrafeStep strafeStep(VigilAI& ai, const grit::SceneObject& self, grit::Vec3 target, float distance,
                      bool right);

/// Every fifth call (counted in `elapsed`), whether the navmesh a body's length along `side` from
/// `centre` is missing or out of reach; false on the calls between.
bool strafeAheadBlocked(VigilAI& ai, int& elapsed, grit::Vec3 centre, grit::Vec3 side, float radius,
                        float height);

}  // namespace game
