#pragma once
// The AI driver: drives the vehicle on its own object along a route of points (the children of
// `route`, in order) through the vehicle's pedals and wheel, never by moving it. It slows for
// sharp corners and, with a `follower`, eases off while the follower falls behind, so a chase
// can be kept up by a player who does not know the way.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/services/driven_vehicle.h"

namespace grit {

class VehicleAiDriver : public Component {
  public:
    /// Before the vehicle, which reads its commands in its own update.
    static constexpr int kExecutionOrder = -1;

    /// Its children, in order, are the points to drive through.
    Ref<SceneObject> route;
    /// Start again at the first point after the last; otherwise stop at the last.
    bool loop = true;
    /// A point counts as passed within this distance (metres).
    float reachRadius = 7;
    /// Speed on straights, metres per second.
    float cruiseSpeed = 14;
    /// Speed through a corner of 90 degrees or more.
    float cornerSpeed = 7;
    /// Distance before a corner at which to be down to the corner speed.
    float brakeDistance = 22;
    /// Heading error (degrees) that takes full steering.
    float fullSteerAngle = 25;
    /// Who is following; empty: no easing off.
    Ref<SceneObject> follower;
    /// Follower distance from which the driver eases off...
    float easeFromDistance = 25;
    /// ...down to `crawlFactor` of its speed at this distance and beyond.
    float crawlDistance = 50;
    float crawlFactor = 0.3f;

    void onFrame() override;
    void onDisabled() override;

    /// The point being driven to.
    int target() const { return target_; }
    /// The speed aimed for in the last frame.
    float wantedSpeed() const { return wanted_; }
    /// The last commands given.
    const DriveCommand& command() const { return command_; }
    /// Reached the last point of a route that does not loop.
    bool finished() const { return finished_; }

    static void reflect(TypeBuilder<VehicleAiDriver>& t);

  private:
    DrivenVehicle* vehicle() const;
    /// Speed allowed by the corner at the target and by the follower's distance.
    float speedLimit(Vec3 position, int pointCount) const;
    Vec3 point(int index) const;

    int target_ = 0;
    float wanted_ = 0;
    bool finished_ = false;
    DriveCommand command_;
};

}  // namespace grit
