// The navigation agent component: destinations, steering and relative moves.
#include "engine/nav/nav_agent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/nav/nav_world.h"

namespace grit {

// Ties a scene object to one slot of a Detour crowd and keeps their positions in step. attach
// takes the slot, beforeCrowd retries that or picks up outside moves and then passes on
// parameters, and afterCrowd copies the crowd's result back and decides arrival. A destination is
// first snapped to a polygon and then requested from the crowd; one given before the first attach
// waits with requestPending_ set until attach snaps it. placeAt throws the old path corridor away,
// so its callers ask for the target again afterwards. A negative crowdIndex_ means no slot, and
// code that touches the crowd checks for that first.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Detour reads Vec3 as float[3]");

namespace {
// In metres: with a stoppingDistance of 0 the agent still arrives once 5 cm or less is left, as it
// cannot be expected to hit the exact point.
constexpr float kArriveEpsilon = 0.05f;
// A squared length: 1e-8 is a shift of 0.1 mm. Smaller differences from lastWritten_ count as
// rounding, not as somebody moving the object.
constexpr float kMovedEpsilonSq = 1e-8f;

Vec3 toVec(const float* v) {
    return {v[0], v[1], v[2]};
}
std::string fmt(Vec3 p) {
    char buf[96];
    std::snprintf(buf, sizeof(buf), "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}
bool pendingState(unsigned char s) {
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
}  // namespace

void NavAgent::reflect(TypeBuilder<NavAgent>& t) {
    t.field("speed", &NavAgent::speed)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("acceleration", &NavAgent::acceleration)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("priority", &NavAgent::priority)
        .field("autoBraking", &NavAgent::autoBraking)
        .field("areaMask", &NavAgent::areaMask)
        .field("updatePosition", &NavAgent::updatePosition)
        .field("updateRotation", &NavAgent::updateRotation)
        .method("stop", &NavAgent::stop)
        .method("resume", &NavAgent::resume)
        .method("resetPath", &NavAgent::resetPath);
}

NavAgent::~NavAgent() {
    if (world_) world_->removeAgent(*this);
}

std::string NavAgent::label() const {
    return "NavAgent '" + object().path() + "'";
}

void NavAgent::onEnabled() {
    world_ = engine().system<NavWorld>();
    if (!world_) {
        log::warning(label() + ": the engine has no navigation system; the agent will not move");
        return;
    }
    attempted_ = false;
    warnedOff_ = false;
    world_->addAgent(*this);
}

void NavAgent::onDisabled() {
    // Removal has to come before world_ is cleared, as detach can free the crowd slot only through
    // that pointer.
    if (world_) world_->removeAgent(*this);
    world_ = nullptr;
    // Switched off, the agent forgets its path: a pooled agent switched on again starts fresh.
    hasDestination_ = false;
    requestPending_ = false;
    arrived_ = false;
    stopped_ = false;
    targetPolygon_ = 0;
    status_ = NavPathStatus::Invalid;
}

bool NavAgent::isOnNavMesh() const {
    return world_ && world_->crowd_ && crowdIndex_ >= 0;
}

void NavAgent::attach() {
    if (!world_ || !world_->crowd_ || crowdIndex_ >= 0) return;
    NavMesh& mesh = *world_->mesh_;
    // Recorded before anything can fail: beforeCrowd tries again only once the mesh generation or
    // the object's pose differs from these, so an agent far from the mesh does not search it every
    // frame.
    attempted_ = true;
    meshGeneration_ = world_->meshGeneration_;
    attemptPose_ = object().poseVersion();
    Vec3 at = object().position();
    NavSample s = at.isFinite()
                      ? mesh.samplePosition(at, world_->config_.agentSnapDistance, areaMask)
                      : NavSample{};
    if (!s.found) {
        if (!warnedOff_)
            log::warning(label() + ": no navmesh within " +
                         std::to_string(world_->config_.agentSnapDistance) + " m of " + fmt(at) +
                         "; the agent stays where it is and does not move");
        warnedOff_ = true;
        return;
    }
    warnedOff_ = false;
    dtCrowdAgentParams p{};
    p.radius = radius;
    p.height = height;
    crowdIndex_ = world_->crowd_->addAgent(&s.position.x, &p);
    if (crowdIndex_ < 0) {
        warnings_.warn(NavWarn::AgentCrowdFull, label() + ": the crowd is full (" +
                                                    std::to_string(world_->config_.maxAgents) +
                                                    " agents); the agent does not move");
        return;
    }
    appliedFilter_ = -1;
    // Forced, because applied_ may still hold the same values from an earlier slot, and the
    // comparison would then leave this new slot with only the radius and height set above.
    syncParams(true);
    // Start from the mesh point exactly (addAgent snaps on its own, smaller box).
    placeAt(s.position, s.polygon);
    writePosition(s.position);
    if (hasDestination_) {
        // The destination was snapped onto another mesh (or none yet): snap it again.
        requestPending_ = false;
        // Zero matches no polygon that a search finds, so setDestination cannot take this for the
        // same place and skip the request.
        targetPolygon_ = 0;
        // setDestination clears arrived_ when it plans anew. An agent that had arrived must not
        // set off again because the mesh was replaced, so the flag is put back and the new request
        // dropped.
        bool wasArrived = arrived_;
        setDestination(destination_);
        arrived_ = arrived_ || wasArrived;
        if (arrived_) world_->crowd_->resetMoveTarget(crowdIndex_);
    }
}

// Leaves the destination alone, so a later attach can take the journey up again. With attempted_
// cleared, the next beforeCrowd tries to attach at once.
void NavAgent::detach() {
    if (crowdIndex_ >= 0 && world_ && world_->crowd_) world_->crowd_->removeAgent(crowdIndex_);
    crowdIndex_ = -1;
    attempted_ = false;
}

// Teleports the crowd agent by editing its slot. The point must lie on the given polygon; the
// callers take both from one mesh sample. The velocities are zeroed so that no old motion carries
// over.
bool NavAgent::placeAt(Vec3 p, uint32_t polygon) {
    if (!isOnNavMesh()) return false;
    dtCrowdAgent* ag = world_->crowd_->getEditableAgent(crowdIndex_);
    ag->corridor.reset(polygon, &p.x);
    // The cached wall segments belong to the old place and would steer the agent round walls that
    // are no longer near.
    ag->boundary.reset();
    dtVcopy(ag->npos, &p.x);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    // addAgent leaves the slot in the invalid state when its own search finds no polygon, and the
    // crowd does not steer such an agent.
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    nextPosition_ = p;
    return true;
}

void NavAgent::writePosition(Vec3 p) {
    nextPosition_ = p;
    if (!updatePosition) return;
    if ((object().position() - p).lengthSquared() > 1e-12f) object().setPosition(p);
    // Read back instead of taken from p: any rounding in setPosition would otherwise look like an
    // outside move to beforeCrowd.
    lastWritten_ = object().position();
}

// Turns the component's fields into crowd parameters and works out the current speed cap and right
// of way. It runs before each crowd update, but calls the crowd only if one of the seven compared
// values has changed or if forced.
void NavAgent::syncParams(bool force) {
    if (!isOnNavMesh()) return;
    float maxSpeed = std::max(0.0f, std::isfinite(speed) ? speed : 0.0f);
    if (autoBraking && stoppingDistance > kArriveEpsilon && hasDestination_ && !arrived_ &&
        !stopped_) {
        // Brake so the agent comes to rest at the stopping distance (without one the crowd
        // slows down on its own over the last two radii).
        bool reachesEnd = false;
        float left = cornerDistance(reachesEnd);
        // If the last known corner is not the path's end, left covers only part of the way, and
        // braking on it would slow the agent in mid-journey.
        if (reachesEnd) {
            float room = std::max(0.0f, left - std::max(stoppingDistance, 0.0f));
            // From v² = 2ad. With acceleration 8, stopping distance 2 and 2.25 left, room is 0.25
            // and the cap sqrt(2 * 8 * 0.25) = 2. The floor of 0.3 keeps the agent from creeping
            // ever slower just short of its goal.
            float brake = std::sqrt(2.0f * std::max(acceleration, 0.1f) * room);
            maxSpeed = std::min(maxSpeed, std::max(brake, 0.3f));
        }
    }
    int filter = world_->filterFor(areaMask);
    // An agent more important than every neighbour keeps its line: the others steer round it.
    const dtCrowdAgent* self = world_->crowd_->getAgent(crowdIndex_);
    // Without neighbours there is no lead, so a lone agent keeps the ordinary avoidance flags.
    // Lower numbers rank higher: 10 leads among 20 and 50, but 20 next to another 20 does not.
    bool leads = self->nneis > 0;
    for (int i = 0; i < self->nneis && leads; ++i) {
        const dtCrowdAgent* near = world_->crowd_->getAgent(self->neis[i].idx);
        const auto* other = static_cast<const NavAgent*>(near->params.userData);
        leads = other && other->priority > priority;
    }
    float values[7] = {radius,
                       height,
                       acceleration,
                       maxSpeed,
                       static_cast<float>(priority),
                       static_cast<float>(filter),
                       leads ? 1.0f : 0.0f};
    if (!force && std::equal(values, values + 7, applied_)) return;
    std::copy(values, values + 7, applied_);
    dtCrowdAgentParams p{};
    p.radius = std::max(0.01f, std::isfinite(radius) ? radius : 0.5f);
    p.height = std::max(0.05f, std::isfinite(height) ? height : 2.0f);
    p.maxAcceleration = std::max(0.0f, std::isfinite(acceleration) ? acceleration : 8.0f);
    p.maxSpeed = maxSpeed;
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    if (!leads) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Selects one of four avoidance settings: priority 0 gives 0, 50 gives 50 * 4 / 100 = 2, and
    // 99 gives 3.
    p.obstacleAvoidanceType = static_cast<unsigned char>(std::clamp(priority, 0, 99) * 4 / 100);
    p.queryFilterType = static_cast<unsigned char>(filter);
    // The neighbour loop above reads this pointer back from other slots, so a slot must be freed
    // before its agent is destroyed.
    p.userData = this;
    world_->crowd_->updateAgentParameters(crowdIndex_, &p);
}

// Adds up ground-plane lengths from the agent through the crowd's next corners: from (0, 0) via
// (3, 0) to (3, 4) gives 3 + 4 = 7. The crowd holds only a few corners, so the sum is the whole
// remaining way only if reachesEnd is true. Without a valid path or corners it returns 0 and
// reachesEnd is false.
float NavAgent::cornerDistance(bool& reachesEnd) const {
    reachesEnd = false;
    if (!isOnNavMesh()) return 0;
    const dtCrowdAgent* ag = world_->crowd_->getAgent(crowdIndex_);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners == 0) return 0;
    float total = 0;
    const float* from = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
        total += dtVdist2D(from, &ag->cornerVerts[3 * i]);
        from = &ag->cornerVerts[3 * i];
    }
    reachesEnd = (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    return total;
}

// Does nothing until a polygon has been snapped. Clearing movedSinceRequest_ keeps the stall test
// in afterCrowd from firing before the agent has got going.
void NavAgent::requestTarget() {
    if (!isOnNavMesh() || !targetPolygon_) return;
    movedSinceRequest_ = false;
    world_->crowd_->requestMoveTarget(crowdIndex_, targetPolygon_, &target_.x);
}

bool NavAgent::setDestination(Vec3 target) {
    if (!isLive()) return false;
    if (!target.isFinite()) {
        warnings_.warn(NavWarn::AgentNonFinite, label() + ": the destination " + fmt(target) +
                                                    " is not finite; the agent holds still");
        resetPath();
        status_ = NavPathStatus::Invalid;
        return false;
    }
    if (!world_) return false;
    // attempted_ separates two cases off the mesh: before the first attach the destination is kept
    // for later, but once an attempt has failed or the agent has left the mesh it is refused
    // below.
    if (!world_->mesh_ || (!isOnNavMesh() && !attempted_)) {
        // No mesh yet (the scene is still loading) or not tried: follow once on the mesh.
        destination_ = target;
        hasDestination_ = true;
        requestPending_ = true;
        arrived_ = false;
        status_ = NavPathStatus::Invalid;
        return true;
    }
    if (!isOnNavMesh()) {
        warnings_.warn(NavWarn::AgentOffMesh,
                       label() + ": not on the navmesh; cannot go to " + fmt(target));
        status_ = NavPathStatus::Invalid;
        return false;
    }
    NavMesh& mesh = *world_->mesh_;
    const dtQueryFilter& f = mesh.filter(areaMask);
    float half[3] = {mesh.snapExtents.x, mesh.snapExtents.y, mesh.snapExtents.z};
    dtPolyRef ref = 0;
    float snapped[3];
    if (dtStatusFailed(mesh.detourQuery()->findNearestPoly(&target.x, half, &f, &ref, snapped)) ||
        !ref) {
        warnings_.warn(NavWarn::AgentDestinationOff,
                       label() + ": the destination " + fmt(target) +
                           " is not on the navmesh; no path, the agent holds still");
        resetPath();
        status_ = NavPathStatus::Invalid;
        return false;
    }
    Vec3 s = toVec(snapped);
    // Lets a behaviour repeat its destination every frame without restarting the plan. A set
    // requestPending_ or a zero targetPolygon_ defeats the test.
    bool same = hasDestination_ && !requestPending_ && ref == targetPolygon_ &&
                (s - target_).lengthSquared() < 1e-8f;
    destination_ = target;
    hasDestination_ = true;
    requestPending_ = false;
    if (same) return true;  // asked again for the same place: keep the path (and any arrival)
    target_ = s;
    targetPolygon_ = ref;
    // A destination snapped too far sideways, or by more than an agent's height up or down, still
    // gets a path, but afterCrowd reports it as Partial.
    endOffMesh_ = Vec2(target.x - s.x, target.z - s.z).length() > mesh.endTolerance ||
                  std::abs(target.y - s.y) > mesh.settings().agentHeight;
    arrived_ = false;
    pathEnd_ = s;
    status_ = NavPathStatus::Invalid;  // until the crowd has planned it
    if (!stopped_) requestTarget();
    return true;
}

// Drops only the crowd's target. The destination and its polygon stay, which lets resume request
// the same polygon again.
void NavAgent::stop() {
    stopped_ = true;
    if (isOnNavMesh()) world_->crowd_->resetMoveTarget(crowdIndex_);
}

void NavAgent::resume() {
    if (!stopped_) return;
    stopped_ = false;
    if (hasDestination_ && !arrived_ && !requestPending_) requestTarget();
}

void NavAgent::resetPath() {
    hasDestination_ = false;
    requestPending_ = false;
    arrived_ = false;
    targetPolygon_ = 0;
    status_ = NavPathStatus::Invalid;
    if (isOnNavMesh()) world_->crowd_->resetMoveTarget(crowdIndex_);
}

bool NavAgent::pathPending() const {
    if (!hasDestination_) return false;
    if (requestPending_) return true;
    if (!isOnNavMesh() || stopped_ || arrived_) return false;
    return pendingState(world_->crowd_->getAgent(crowdIndex_)->targetState);
}

float NavAgent::remainingDistance() const {
    if (!hasDestination_) return 0;
    if (pathPending()) return std::numeric_limits<float>::infinity();
    if (!isOnNavMesh()) return std::numeric_limits<float>::infinity();
    const dtCrowdAgent* ag = world_->crowd_->getAgent(crowdIndex_);
    // Without a live crowd path, as when stopped or arrived, only the straight ground distance to
    // the last known end is available.
    if (arrived_ || ag->targetState != DT_CROWDAGENT_TARGET_VALID)
        return Vec2(pathEnd_.x - ag->npos[0], pathEnd_.z - ag->npos[2]).length();
    // The whole corridor, not only the next corners.
    const dtPathCorridor& c = ag->corridor;
    float pts[3 * 64];
    int n = 0;
    NavMesh& mesh = *world_->mesh_;
    if (dtStatusFailed(mesh.detourQuery()->findStraightPath(ag->npos, c.getTarget(), c.getPath(),
                                                            c.getPathCount(), pts, nullptr, nullptr,
                                                            &n, 64, 0)))
        return std::numeric_limits<float>::infinity();
    float total = 0;
    const float* from = ag->npos;
    for (int i = 0; i < n; ++i) {
        total += dtVdist(from, &pts[3 * i]);
        from = &pts[3 * i];
    }
    // If the path has exactly 64 points, the last one is already the target and this adds 0.
    if (n == 64) total += dtVdist(from, c.getTarget());  // longer paths: straight remainder
    return total;
}

Vec3 NavAgent::velocity() const {
    if (!isOnNavMesh()) return {};
    return toVec(world_->crowd_->getAgent(crowdIndex_)->vel);
}

Vec3 NavAgent::desiredVelocity() const {
    if (!isOnNavMesh() || arrived_ || stopped_) return {};
    return toVec(world_->crowd_->getAgent(crowdIndex_)->dvel);
}

void NavAgent::pathCorners(std::vector<Vec3>& out) const {
    if (!isOnNavMesh() || arrived_) return;
    const dtCrowdAgent* ag = world_->crowd_->getAgent(crowdIndex_);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return;
    for (int i = 0; i < ag->ncorners; ++i)
        out.push_back(toVec(&ag->cornerVerts[3 * i]));
}

bool NavAgent::move(Vec3 offset) {
    if (!isLive()) return false;
    if (!offset.isFinite()) {
        warnings_.warn(NavWarn::AgentNonFinite,
                       label() + ": a move of " + fmt(offset) + " is not finite; ignored");
        return false;
    }
    if (!isOnNavMesh()) {
        warnings_.warn(NavWarn::AgentOffMesh,
                       label() + ": not on the navmesh; the move is ignored");
        return false;
    }
    dtCrowdAgent* ag = world_->crowd_->getEditableAgent(crowdIndex_);
    Vec3 to = toVec(ag->npos) + offset;
    NavMesh& mesh = *world_->mesh_;
    // The corridor slides the step along the surface, so the agent can end up short of the wanted
    // point. npos must then follow the corridor, or the two would disagree about where the agent
    // is.
    if (!ag->corridor.movePosition(&to.x, mesh.detourQuery(), &mesh.filter(areaMask))) return false;
    dtVcopy(ag->npos, ag->corridor.getPos());
    writePosition(toVec(ag->npos));
    return true;
}

// Takes an absolute point, yet does not jump: the agent slides towards it from where it is, and
// walls in between hold it back. Use warp to cross gaps.
void NavAgent::setNextPosition(Vec3 p) {
    if (!p.isFinite()) {
        warnings_.warn(NavWarn::AgentNonFinite,
                       label() + ": next position " + fmt(p) + " is not finite");
        return;
    }
    if (!isOnNavMesh()) return;
    dtCrowdAgent* ag = world_->crowd_->getEditableAgent(crowdIndex_);
    NavMesh& mesh = *world_->mesh_;
    if (!ag->corridor.movePosition(&p.x, mesh.detourQuery(), &mesh.filter(areaMask))) return;
    dtVcopy(ag->npos, ag->corridor.getPos());
    writePosition(toVec(ag->npos));
}

Vec3 NavAgent::nextPosition() const {
    if (!isOnNavMesh()) return isLive() ? object().position() : nextPosition_;
    return toVec(world_->crowd_->getAgent(crowdIndex_)->npos);
}

bool NavAgent::warp(Vec3 position) {
    if (!isLive() || !world_) return false;
    if (!position.isFinite()) {
        warnings_.warn(NavWarn::AgentNonFinite,
                       label() + ": cannot warp to " + fmt(position) + ", it is not finite");
        return false;
    }
    if (!world_->mesh_) {
        warnings_.warn(NavWarn::NoMesh, label() + ": cannot warp, there is no navmesh");
        return false;
    }
    NavSample s =
        world_->mesh_->samplePosition(position, world_->config_.agentSnapDistance, areaMask);
    if (!s.found) {
        warnings_.warn(NavWarn::AgentOffMesh, label() + ": cannot warp to " + fmt(position) +
                                                  ", no navmesh near it; the agent stays");
        return false;
    }
    if (!isOnNavMesh()) {
        // attach samples around the object's position, so the object has to be put there first.
        object().setPosition(s.position);
        attach();
        return isOnNavMesh();
    }
    placeAt(s.position, s.polygon);
    writePosition(s.position);
    arrived_ = false;
    if (hasDestination_ && !stopped_ && !requestPending_) requestTarget();
    return true;
}

void NavAgent::beforeCrowd() {
    if (!isOnNavMesh()) {
        // Retry when the object was moved or the mesh changed since the last attempt.
        if (world_ && world_->crowd_ &&
            (!attempted_ || meshGeneration_ != world_->meshGeneration_ ||
             attemptPose_ != object().poseVersion()))
            attach();
        return;
    }
    if (updatePosition) {
        Vec3 now = object().position();
        if ((now - lastWritten_).lengthSquared() > kMovedEpsilonSq) {
            // Someone else moved the object: the agent goes with it, when the mesh is there.
            NavSample s = now.isFinite() ? world_->mesh_->samplePosition(
                                               now, world_->config_.agentSnapDistance, areaMask)
                                         : NavSample{};
            if (s.found) {
                placeAt(s.position, s.polygon);
                // Records where the object is, not the snapped point, so that the same move is not
                // detected twice.
                lastWritten_ = now;
                if (hasDestination_ && !stopped_ && !arrived_ && !requestPending_) requestTarget();
            } else {
                log::warning(label() + ": moved to " + fmt(now) +
                             ", away from the navmesh; the agent leaves the mesh");
                detach();
                // detach has just cleared attempted_, which would cause an attach attempt on the
                // next frame. Setting it again with the current mesh and pose holds the agent back
                // until one of them changes, and warnedOff_ keeps that retry from warning a second
                // time.
                attempted_ = true;
                warnedOff_ = true;
                meshGeneration_ = world_->meshGeneration_;
                attemptPose_ = object().poseVersion();
                return;
            }
        }
    }
    syncParams(false);
}

void NavAgent::afterCrowd(float dt) {
    if (!isOnNavMesh()) return;
    const dtCrowdAgent* ag = world_->crowd_->getAgent(crowdIndex_);
    Vec3 pos = toVec(ag->npos);
    writePosition(pos);

    if (updateRotation) {
        Vec3 v = toVec(ag->vel);
        v.y = 0;
        // Below 0.1 m/s the direction is too unsteady to face, and a zero vector has none.
        if (v.lengthSquared() > 0.01f) {
            Quat want = Quat::lookRotation(v.normalized());
            Quat now = object().rotation();
            // At 120 degrees per second and a dt of 0.02 the turn is at most 2.4 degrees. A
            // negative angularSpeed counts as 0.
            object().setRotation(rotateTowards(now, want, std::max(0.0f, angularSpeed) * dt));
            if (updatePosition) lastWritten_ = object().position();
        }
    }

    if (!hasDestination_ || requestPending_ || stopped_ || arrived_) return;
    switch (ag->targetState) {
        case DT_CROWDAGENT_TARGET_FAILED:
            warnings_.warn(NavWarn::AgentNoPath, label() + ": no path to " + fmt(destination_) +
                                                     "; the agent holds still");
            resetPath();
            return;
        case DT_CROWDAGENT_TARGET_VALID:
            break;
        default:
            return;  // still planning
    }
    // Partial for any of three reasons: the crowd could plan only part of the way, the destination
    // was snapped too far, or the corridor ends on a polygon other than the requested one.
    bool partial =
        ag->partial || endOffMesh_ ||
        (ag->corridor.getPathCount() > 0 && ag->corridor.getLastPoly() != targetPolygon_);
    status_ = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    bool reachesEnd = false;
    float left = cornerDistance(reachesEnd);
    if (ag->ncorners > 0) {
        pathEnd_ = toVec(&ag->cornerVerts[3 * (ag->ncorners - 1)]);
    } else {
        // The crowd drops corners closer than a centimetre: the agent stands on the end.
        reachesEnd = true;
        left = dtVdist2D(ag->npos, ag->corridor.getTarget());
    }
    // An end on the mesh border can be out of reach of the agent's circle: stalling within a
    // radius of it counts as arriving too.
    float speedNow = dtVlen(ag->vel);
    if (speedNow > 0.3f) movedSinceRequest_ = true;
    // With radius 0.5, an agent 0.4 m from the end that has slowed to 0.05 m/s counts as stalled,
    // but only if it went faster than 0.3 m/s since the request. Otherwise one just setting off
    // close to its goal would arrive at once.
    bool stalled = movedSinceRequest_ && left <= std::max(radius, 0.01f) && speedNow < 0.1f;
    if (reachesEnd && (left <= std::max(stoppingDistance, kArriveEpsilon) || stalled)) {
        arrived_ = true;
        // The crowd stops steering, while hasDestination_ stays set so that asking for the same
        // place again keeps the arrival.
        world_->crowd_->resetMoveTarget(crowdIndex_);
    }
}

}  // namespace grit
