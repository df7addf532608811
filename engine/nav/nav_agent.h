#pragma once
// An agent on the navmesh. It follows destinations with avoidance (crowd steering) or takes
// relative moves from a behaviour that steers it itself. The crowd updates once per frame in
// the animate slot and the agent writes its object's position (and yaw) there; relative moves
// and warps write it at once. Calls on a switched-off agent do nothing.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/nav/nav_log.h"
#include "engine/nav/nav_types.h"

namespace grit {

class NavWorld;

class NavAgent : public Component {
  public:
    /// Top speed along a path, metres per second.
    float speed = 3.5f;
    /// Yaw rate while following a path, degrees per second.
    float angularSpeed = 120.0f;
    float acceleration = 8.0f;
    /// The agent stops when the path left is this short.
    float stoppingDistance = 0.0f;
    float radius = 0.5f;
    float height = 2.0f;
    /// 0 (most important) .. 99. An agent more important than all its neighbours keeps its
    /// line and they steer round it; less important agents give way sooner.
    int priority = 50;
    /// Slow down before the destination instead of overshooting it.
    bool autoBraking = true;
    uint32_t areaMask = kNavAllAreas;
    /// Write the simulated position to the object (off for root motion).
    bool updatePosition = true;
    /// Turn the object towards the direction of travel.
    bool updateRotation = true;

    static void reflect(TypeBuilder<NavAgent>& t);

    /// Starts following a path to `target`. False (with a warning) for a non-finite target, a
    /// target off the navmesh, or an agent that is not on the mesh.
    bool setDestination(Vec3 target);
    /// The destination asked for last (while one is set).
    Vec3 destination() const { return destination_; }
    bool hasDestination() const { return hasDestination_; }
    /// Holds the agent where it is (it brakes at its acceleration); the path is kept. Switching
    /// the agent off forgets both.
    void stop();
    void resume();
    bool isStopped() const { return stopped_; }
    /// Forgets the destination.
    void resetPath();

    /// Path length left to the end of the path; infinity while the path is pending.
    float remainingDistance() const;
    bool pathPending() const;
    /// Status of the current path (Invalid without one).
    NavPathStatus pathStatus() const { return status_; }
    /// Arrived within the stopping distance of the path's end.
    bool hasArrived() const { return arrived_; }
    Vec3 velocity() const;
    Vec3 desiredVelocity() const;
    /// The path's corners from the agent on (up to the next few).
    void pathCorners(std::vector<Vec3>& out) const;

    /// Moves by `offset` along the surface (sliding at walls); the object does not turn.
    bool move(Vec3 offset);
    /// Jumps to `position` when the mesh is near it; otherwise warns and stays.
    bool warp(Vec3 position);
    bool isOnNavMesh() const;
    /// The simulated position (it equals the object's position while `updatePosition` is on).
    Vec3 nextPosition() const;
    /// Moves the simulated position towards `p` along the surface.
    void setNextPosition(Vec3 p);

    void onEnabled() override;
    void onDisabled() override;
    ~NavAgent() override;

  private:
    friend class NavWorld;
    void attach();
    void detach();
    void beforeCrowd();
    void afterCrowd(float dt);
    void requestTarget();
    void syncParams(bool force);
    void writePosition(Vec3 p);
    bool placeAt(Vec3 p, uint32_t polygon);
    float cornerDistance(bool& reachesEnd) const;
    std::string label() const;

    NavWorld* world_ = nullptr;
    int crowdIndex_ = -1;
    uint64_t meshGeneration_ = 0;  // mesh the last attach attempt was made on
    uint32_t attemptPose_ = 0;     // pose version at the last failed attach
    bool attempted_ = false;
    bool warnedOff_ = false;
    bool hasDestination_ = false;
    bool requestPending_ = false;  // destination waiting for the agent to reach the mesh
    bool stopped_ = false;
    bool arrived_ = false;
    bool movedSinceRequest_ = false;
    bool endOffMesh_ = false;  // destination snapped farther than the end tolerance
    NavPathStatus status_ = NavPathStatus::Invalid;
    Vec3 destination_;
    Vec3 target_;  // destination snapped onto the mesh
    uint32_t targetPolygon_ = 0;
    Vec3 pathEnd_;
    Vec3 lastWritten_;
    Vec3 nextPosition_;
    float appliedMaxSpeed_ = -1;
    float applied_[7] = {-1, -1, -1, -1, -1, -1, -1};
    int appliedFilter_ = -1;
    NavWarnings warnings_;
};

}  // namespace grit
