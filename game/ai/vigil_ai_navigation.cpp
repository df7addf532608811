// How the agent walks and turns: per-frame moves along path corners, turning in place, smooth
// yaw, patrol points and random points, and putting points onto the navmesh.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/math/quat.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "game/ai/behaviours/ai_state_behaviour.h"
#include "game/ai/vigil_ai.h"

namespace game {

using grit::Quat;
using grit::Vec2;
using grit::Vec3;
using State = VigilAI::State;

namespace {

// Squared distance on the ground plane, to be compared with squared limits; height differences do
// not count.
float horizontalSq(Vec3 a, Vec3 b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return dx * dx + dz * dz;
}

// Unit vector, or zero for lengths under 1e-5, where dividing would blow up. Callers must expect
// the zero result.
Vec3 directionOrZero(Vec3 d) {
    const float len = d.length();
    return len < 1e-5f ? Vec3{} : d * (1.0f / len);
}

bool isInfinite(Vec3 p) {
    return std::isinf(p.x) || std::isinf(p.y) || std::isinf(p.z);
}

// Only the yaw of a rotation: x and z dropped, renormalised; false for a zero result (a pure
// half-turn about a horizontal axis) that has no yaw to keep.
bool yawOnly(Quat q, Quat& out) {
    // For q = (0.5, 0.5, 0.5, 0.5) the length is 0.707 and the result (0, 0.707, 0, 0.707), a
    // plain 90 degree yaw.
    const float len = std::sqrt(q.y * q.y + q.w * q.w);
    if (len < 1e-6f) return false;
    out = Quat{0, q.y / len, 0, q.w / len};
    return true;
}

}  // namespace

// Null without a navigation world or while it has no mesh, so callers test the result before using
// it.
grit::NavMesh* VigilAI::navMesh() const {
    grit::NavWorld* w = engine().system<grit::NavWorld>();
    return w ? w->mesh() : nullptr;
}

float VigilAI::agentRadius() const {
    const grit::NavAgent* a = navmeshAgent.get();
    return a ? a->radius : 0.5f;
}

// ---- Start-up check of the patrol settings ----

void VigilAI::validateWaypoints() {
    // Brings points and directions into world space first, because the checks and the patrol
    // methods below work on world values.
    Waypoints& w = waypoints;
    if (w.inParentSpace) {
        if (grit::SceneObject* parent = object().parent()) {
            for (Vec3& p : w.waypoints)
                p = parent->transformPoint(p);
            // The pair is (x, z), so it passes through the parent as a flat direction; any height
            // the parent's tilt adds is dropped.
            for (Vec2& r : w.waypointsRotation) {
                const Vec3 d = parent->transformDirection({r.x, 0, r.y});
                r = {d.x, d.z};
            }
        }
        // Cleared so that a second run cannot transform the same points twice.
        w.inParentSpace = false;
    }
    patrolValid_ = true;
    // Random patrol draws its own points, so an empty or short list does not make the route
    // invalid.
    if (w.randomize) return;
    if (w.waypoints.empty()) {
        grit::log::warning("Agent " + object().name() +
                           " has no patrol points and random patrol is off; it stands guard.");
        patrolValid_ = false;
        return;
    }
    // Both lists share waypointIndex, so every point needs its own entry, if only (0, 0); surplus
    // directions do no harm.
    if (w.waypointsRotation.size() < w.waypoints.size()) {
        grit::log::warning("Agent " + object().name() + " has " +
                           std::to_string(w.waypointsRotation.size()) + " facing directions for " +
                           std::to_string(w.waypoints.size()) + " patrol points; it stands guard.");
        patrolValid_ = false;
        return;
    }
    // A point left at zero becomes the agent's own place. This runs after the move to world space,
    // so it is the world origin that counts as unset.
    for (Vec3& p : w.waypoints)
        if (p.lengthSquared() < 1e-10f) p = object().position();
    // Each component is cut on its own, which can also shift the direction: (1, 0.25) becomes
    // (0.5, 0.25).
    for (Vec2& r : w.waypointsRotation) {
        r.x = std::clamp(r.x, -0.5f, 0.5f);
        r.y = std::clamp(r.y, -0.5f, 0.5f);
    }
}

// ---- Moving ----

bool VigilAI::MoveTo(Vec3 location, float moveSpeed, float turnSpeed, const std::string& animName,
                     float animT, const std::string& dir, float closestPointDistance) {
    const Vec3 position = object().position();
    // Square of the agent's diameter: a radius of 0.5 gives 1, so arrival means within one metre
    // on the ground plane.
    const float r2 = 4 * agentRadius() * agentRadius();
    if (dir == "front" && !isAttacking && horizontalSq(position, location) <= r2) {
        movedToLocation = false;
        return true;
    }
    // The path is computed anew on each call, so corners left from the previous call must not be
    // mixed with the new ones.
    cornersQueue.clear();
    // No corners (an invalid path, the agent off the mesh): forget the old corner rather than
    // walk to it or report arriving there later.
    auto noCorners = [&] {
        if (!path.corners.empty()) return false;
        pathCorner = position;
        isturningToCorner = false;
        lastPath_.clear();
        return true;
    };
    if (!IsPathReachable(location)) {
        // The nearest-point fallback is only for walking forward with a positive search distance;
        // other moves give up here.
        if (closestPointDistance <= 0 || dir != "front") {
            noCorners();
            return false;
        }
        // The search costs a sample and another path, so it runs on every sixth call that gets
        // here. The counter starts at 5, which makes the first such call search at once. In the
        // calls between, the agent follows whatever corners the failed query left in path.
        if (++closestPointElapsed > 5) {
            closestPointElapsed = 0;
            Vec3 point;
            // On success this has also refilled path with the route to the point found, which is
            // what gets walked below.
            if (!ClosestNavMeshPoint(location, closestPointDistance, point)) {
                noCorners();
                return false;
            }
        }
    }
    if (noCorners()) return false;
    lastPath_ = path.corners;
    for (const Vec3& c : path.corners)
        cornersQueue.push_back(c);
    GetNextCorner();
    return GoToCorner(animName, animT, moveSpeed, turnSpeed, dir);
}

// Moves the front of the queue into pathCorner and lifts or lowers it to the agent's height, so
// that turning and distance tests stay level. With an empty queue pathCorner keeps its value.
bool VigilAI::GetNextCorner() {
    if (cornersQueue.empty()) return false;
    pathCorner = cornersQueue.front();
    cornersQueue.pop_front();
    pathCorner.y = object().position().y;
    return true;
}

bool VigilAI::GoToCorner(const std::string& anim, float animT, float moveSpeed, float turnSpeed,
                         const std::string& dir) {
    grit::SceneObject& self = object();
    const float r = agentRadius();
    bool result = false;
    // Measured before the corner may be swapped below, so it always refers to the corner held on
    // entry.
    const float d2 = horizontalSq(self.position(), pathCorner);
    // The last corner counts as reached within the agent's diameter. An earlier one is dropped
    // within 0.3 m (0.09 squared), which also skips a path's first corner when it lies at the
    // agent's feet.
    if (cornersQueue.empty()) {
        result = d2 <= 4 * r * r;
    } else if (d2 <= 0.09f) {
        GetNextCorner();
    }
    if (state != State::attack && state != State::goingToCover && waypoints.useMovementTurning) {
        // The turn spans many frames: the flag survives between calls, and until TurnTo reports
        // completion the agent neither walks nor plays the walking clip.
        if (isturningToCorner) {
            if (!TurnTo(pathCorner, GetTurnAnim("left"), GetTurnAnim("right"),
                        waypoints.turningAnimT, waypoints.turnSpeed))
                return false;
            isturningToCorner = false;
        }
        const Vec3 to = directionOrZero(pathCorner - self.position());
        // The upper bound equals the cosine at which TurnTo finishes. With a limit of 0.99, a turn
        // ending at 0.975 would fail the test below and start again without ever walking.
        const float limit = std::clamp(waypoints.movementTurningSensitivity, -1.0f, 0.97f);
        if (grit::dot(to, self.forward()) < limit) {
            isturningToCorner = true;
            return false;
        }
    }
    RotateTo(pathCorner, turnSpeed);
    animManager.Play(anim, animT, false);
    // With root motion the clip moves the character through onRootMotion; an agent move here would
    // add a second displacement.
    if (useRootMotion) return result;
    // The step follows the character's facing after this frame's turn, not the line to the corner,
    // so the walk curves while it is still turning. Any other value of dir means forward. At speed
    // 3 and a 0.02 s frame the step is 0.06 m.
    Vec3 heading = self.forward();
    if (dir == "backwards")
        heading = self.forward() * -1.0f;
    else if (dir == "left")
        heading = self.right() * -1.0f;
    else if (dir == "right")
        heading = self.right();
    if (grit::NavAgent* agent = navmeshAgent.get())
        agent->move(heading * (engine().time().deltaTime * moveSpeed));
    return result;
}

// Leaves its result in path and isPathReachable as well as returning it, so each query overwrites
// the path of the one before. Only a complete path counts as reachable, though path may be filled
// with less.
bool VigilAI::IsPathReachable(Vec3 position) {
    path.clear();
    isPathReachable = false;
    if (isInfinite(position)) return false;
    grit::NavMesh* mesh = navMesh();
    if (!mesh) return false;
    const grit::NavPathStatus s =
        mesh->calculatePath(ValidateYPoint(object().position()), ValidateYPoint(position), path);
    isPathReachable = s == grit::NavPathStatus::Complete;
    return isPathReachable;
}

bool VigilAI::ClosestNavMeshPoint(Vec3 center, float range, Vec3& result) {
    result = Vec3{};
    grit::NavMesh* mesh = navMesh();
    // Written as a negation so that a NaN range is refused too.
    if (!mesh || !(range > 0)) return false;
    const grit::NavSample s = mesh->samplePosition(center, range);
    // Being on the mesh is not enough: the sample may lie on a part the agent cannot walk to.
    if (s.found && IsPathReachable(s.position)) {
        result = s.position;
        return true;
    }
    return false;
}

// ---- Turning ----

void VigilAI::RotateTo(Vec3 location, float speed) {
    grit::SceneObject& self = object();
    const Vec3 dir = directionOrZero(location - self.position());
    if (dir.lengthSquared() == 0) return;  // standing on the point: no facing to turn to
    Quat from, to;
    // Both rotations are reduced to yaw, so a target higher or lower never tilts the character.
    if (!yawOnly(self.rotation(), from) || !yawOnly(Quat::lookRotation(dir), to)) return;
    // A share of the remaining angle, not a fixed rate: speed 5 at 0.02 s turns a tenth of it, so
    // the turn slows toward its end. The clamp prevents overshooting in a long frame.
    const float t = std::clamp(engine().time().deltaTime * speed, 0.0f, 1.0f);
    self.setRotation(grit::slerp(from, to, t).normalized());
}

// Sign of the side the target lies on: fwd (0, 0, 1) and targetDir (1, 0, 0) cross to (0, 1, 0),
// giving 1, which TurnTo plays as a right turn. Straight ahead or straight behind gives 0.
int VigilAI::AngleDir(Vec3 fwd, Vec3 targetDir, Vec3 up) {
    const float s = grit::dot(grit::cross(fwd, targetDir), up);
    return s > 0 ? 1 : (s < 0 ? -1 : 0);
}

// Does one frame of turning and returns true once the facing is within about 14 degrees (cosine
// 0.97), so callers repeat it each frame. A target exactly behind takes the left clip.
bool VigilAI::TurnTo(Vec3 location, const std::string& leftTurnAnim,
                     const std::string& rightTurnAnim, float animT, float turnSpeed) {
    grit::SceneObject& self = object();
    const Vec3 target{location.x, self.position().y, location.z};
    const int side = AngleDir(self.forward(), target - self.position(), Vec3::up());
    if (grit::dot(directionOrZero(target - self.position()), self.forward()) >= 0.97f) return true;
    animManager.Play(side == 1 ? rightTurnAnim : leftTurnAnim, animT, false);
    RotateTo(target, turnSpeed == 0 ? waypoints.turnSpeed : turnSpeed);
    return false;
}

// Every state but normal uses the alert clips, and any dir other than "right" selects left.
std::string VigilAI::GetTurnAnim(const std::string& dir) const {
    if (state == State::normal)
        return dir == "right" ? waypoints.rightTurnAnimNormal : waypoints.leftTurnAnimNormal;
    return dir == "right" ? waypoints.rightTurnAnimAlert : waypoints.leftTurnAnimAlert;
}

// ---- Patrol points ----

Vec3 VigilAI::NextWayPoint() {
    const int n = static_cast<int>(waypoints.waypoints.size());
    if (!patrolValid_ || n == 0) {
        // Standing guard: the start point is the only destination.
        endDestination = startPosition;
        return endDestination;
    }
    // Loop takes precedence over pingPong. With neither set, the index stops at the last point and
    // that point is returned again.
    if (waypoints.loop) {
        waypointIndex = waypointIndex < n - 1 ? waypointIndex + 1 : 0;
    } else if (waypoints.pingPong && n > 1) {
        // With three points the indices run 0, 1, 2, 1, 0, 1: the step flips when the next index
        // would leave the list, so an end point is not visited twice in a row. The initial index
        // of -1 leads to 0.
        if (waypointIndex + waypointStep_ > n - 1 || waypointIndex + waypointStep_ < 0)
            waypointStep_ = -waypointStep_;
        waypointIndex = std::clamp(waypointIndex + waypointStep_, 0, n - 1);
    } else if (waypointIndex < n - 1) {
        ++waypointIndex;
    }
    endDestination = waypoints.waypoints[static_cast<size_t>(waypointIndex)];
    return endDestination;
}

// True while a turn is still needed at the current point, using the same 0.97 limit as TurnTo so
// that both agree on when it is finished.
bool VigilAI::CheckWayPointRotation() {
    if (!patrolValid_ || waypointIndex < 0 ||
        waypointIndex >= static_cast<int>(waypoints.waypointsRotation.size()))
        return false;
    const Vec2 r = waypoints.waypointsRotation[static_cast<size_t>(waypointIndex)];
    if (r.x == 0 && r.y == 0) return false;
    const Vec3 p = object().position();
    const Vec3 d = directionOrZero(Vec3{p.x + r.x, p.y, p.z + r.y} - p);
    return grit::dot(d, object().forward()) < 0.97f;
}

// The answer is the reverse of CheckWayPointRotation: true means finished or nothing to turn to.
// The direction becomes a point beside the agent, and the speed of 0 makes TurnTo use the patrol's
// own.
bool VigilAI::WayPointTurning() {
    if (!patrolValid_ || waypointIndex < 0 ||
        waypointIndex >= static_cast<int>(waypoints.waypointsRotation.size()))
        return true;
    const Vec2 r = waypoints.waypointsRotation[static_cast<size_t>(waypointIndex)];
    if (r.x == 0 && r.y == 0) return true;
    const Vec3 p = object().position();
    return TurnTo({p.x + r.x, p.y, p.z + r.y}, GetTurnAnim("left"), GetTurnAnim("right"),
                  waypoints.turningAnimT, 0);
}

Vec3 VigilAI::RandomNavMeshLocation() {
    grit::NavMesh* mesh = navMesh();
    const Vec3 self = object().position();
    // Same distance as the arrival test in MoveTo; a nearer point would count as reached before
    // the agent took a step.
    const float r2 = 4 * agentRadius() * agentRadius();
    // A small radius may hold no point far enough from the agent: the draws are bounded and
    // the agent then keeps the point it has.
    for (int i = 0; i < kMaxRandomDraws; ++i) {
        // Drawn around the start position rather than the current one, so that the patrol does not
        // drift away over time.
        const Vec3 p =
            engine().random().insideUnitSphere() * waypoints.randomizeRadius + startPosition;
        const Vec3 sample = mesh ? mesh->samplePosition(p, waypoints.randomizeRadius, 1u).position
                                 : grit::kNavNoPoint;
        if (horizontalSq(sample, self) > r2 || isInfinite(sample)) {
            endDestination = sample;
            return endDestination;
        }
    }
    return endDestination;
}

bool VigilAI::IsPointOnNavMesh(Vec3 point, float radius) {
    grit::NavMesh* mesh = navMesh();
    return mesh && mesh->samplePosition(point, radius).found;
}

// The zero vector stands for no mesh or no sample; Distract tests for it before setting its
// destination.
Vec3 VigilAI::GetSamplePosition(Vec3 point, float range) {
    grit::NavMesh* mesh = navMesh();
    if (!mesh) return {};
    const grit::NavSample s = mesh->samplePosition(point, range);
    return s.found ? s.position : Vec3{};
}

// Gives a point a usable height: unchanged if the mesh is within 0.3 m, else the first surface
// straight below, else the agent's own height. The result need not lie on the mesh, which is why
// Distract samples it afterwards.
Vec3 VigilAI::ValidateYPoint(Vec3 pos) {
    if (IsPointOnNavMesh(pos, 0.3f)) return pos;
    if (grit::PhysicsWorld* world = physics()) {
        grit::RaycastHit hit;
        if (world->raycast(pos, Vec3{0, -1, 0}, 1e30f, hit, grit::kAllLayers)) return hit.point;
    }
    return {pos.x, object().position().y, pos.z};
}

// ---- Root motion ----

void VigilAI::rootMotionCorrection() {
    grit::NavAgent* agent = navmeshAgent.get();
    if (!agent) return;
    const Vec3 p = object().position();
    const Vec3 next = agent->nextPosition();
    // Lets the navigation position lead or lag by up to one radius, then shortens the gap by a
    // tenth per call: with radius 0.5, a gap of 1 m becomes 0.9 m. Closing it gradually avoids a
    // jump.
    if (grit::distance(next, p) > agent->radius) agent->setNextPosition(p + (next - p) * 0.9f);
}

void VigilAI::onRootMotion() {
    // Without root motion the navigation agent moves the character; the clips' own motion is
    // dropped.
    if (!useRootMotion) return;
    grit::Animator* a = anim.get();
    grit::NavAgent* agent = navmeshAgent.get();
    if (!a) return;
    const Vec3 root = a->rootPosition();
    // The clip decides x and z, but the height comes from the navigation agent, so the character
    // follows the navmesh over slopes and steps.
    const float y = agent ? agent->nextPosition().y : object().position().y;
    object().setPosition({root.x, y, root.z});
}

}  // namespace game
