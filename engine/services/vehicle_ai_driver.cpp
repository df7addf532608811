/*
 * Turns a route into steering, throttle and brake commands for the first DrivenVehicle on the same
 * object. Each frame onFrame moves target_ past points already within reach, steers by the heading
 * error, asks speedLimit for a speed and picks a pedal from the gap to the speed along the
 * vehicle's forward direction. Distances and headings are taken on the ground plane, with height
 * dropped. target_ and finished_ carry over between frames, while the command is rebuilt from
 * empty each time.
 */
#include "engine/services/vehicle_ai_driver.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/math/scalar.h"
#include "engine/physics/body.h"

namespace grit {

namespace {

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// Heading (degrees, clockwise from +z seen from above) of a flat direction.
float heading(Vec3 d) {
    return std::atan2(d.x, d.z) * kRad2Deg;
}

}  // namespace

void VehicleAiDriver::reflect(TypeBuilder<VehicleAiDriver>& t) {
    t.field("route", &VehicleAiDriver::route)
        .field("loop", &VehicleAiDriver::loop)
        .field("reachRadius", &VehicleAiDriver::reachRadius)
        .field("cruiseSpeed", &VehicleAiDriver::cruiseSpeed)
        .field("cornerSpeed", &VehicleAiDriver::cornerSpeed)
        .field("brakeDistance", &VehicleAiDriver::brakeDistance)
        .field("fullSteerAngle", &VehicleAiDriver::fullSteerAngle)
        .field("follower", &VehicleAiDriver::follower)
        .field("easeFromDistance", &VehicleAiDriver::easeFromDistance)
        .field("crawlDistance", &VehicleAiDriver::crawlDistance)
        .field("crawlFactor", &VehicleAiDriver::crawlFactor);
}

DrivenVehicle* VehicleAiDriver::vehicle() const {
    for (const std::unique_ptr<Component>& c : object().components())
        if (auto* v = dynamic_cast<DrivenVehicle*>(c.get())) return v;
    return nullptr;
}

// Needs a live route and an index within its children; onFrame ensures both before anything here
// is reached.
Vec3 VehicleAiDriver::point(int index) const {
    return flat(route->children()[static_cast<size_t>(index)]->position());
}

float VehicleAiDriver::speedLimit(Vec3 position, int count) const {
    float limit = cruiseSpeed;
    // The corner at the target: how far the route turns there, and how soon.
    const bool hasNext = target_ + 1 < count || loop;
    // A looped route of a single point takes neither branch and keeps the cruise speed.
    if (hasNext && count > 1) {
        // At the first point of an open route prev equals target_, and the approach direction is
        // then taken from the vehicle's own position.
        const int prev = target_ > 0 ? target_ - 1 : (loop ? count - 1 : 0);
        const int next = (target_ + 1) % count;
        const Vec3 in = point(target_) - (prev == target_ ? position : point(prev));
        const Vec3 out = point(next) - point(target_);
        const float turn = std::abs(deltaAngle(heading(in), heading(out)));
        // With the defaults, a 45 degree turn gives sharpness 0.5 and a corner limit of 10.5; from
        // 18 m away blend is 0.5, so the limit is 12.25.
        const float sharpness = std::clamp(turn / 90.0f, 0.0f, 1.0f);
        const float cornerLimit = cruiseSpeed + (cornerSpeed - cruiseSpeed) * sharpness;
        const float ahead = (point(target_) - position).length();
        const float blend =
            std::clamp((ahead - reachRadius) / std::max(brakeDistance, 0.01f), 0.0f, 1.0f);
        limit = cornerLimit + (cruiseSpeed - cornerLimit) * blend;
    } else if (!hasNext) {
        // The last point of an open route: come to rest on it.
        limit = std::min(limit, (point(target_) - position).length() * 0.5f);
    }
    if (const SceneObject* f = follower.get()) {
        const float d = (flat(f->position()) - position).length();
        // The floor avoids dividing by zero when both distances are equal. With the defaults, a
        // follower 37.5 m away gives k 0.5 and scales the limit by 0.65.
        const float span = std::max(crawlDistance - easeFromDistance, 0.01f);
        const float k = std::clamp((d - easeFromDistance) / span, 0.0f, 1.0f);
        limit *= 1.0f + (crawlFactor - 1.0f) * k;
    }
    return limit;
}

void VehicleAiDriver::onFrame() {
    DrivenVehicle* v = vehicle();
    const SceneObject* path = route.get();
    const int count = path ? static_cast<int>(path->children().size()) : 0;
    if (!v) return;
    command_ = {};
    if (count == 0 || finished_) {
        command_.handbrake = true;
        v->driveBy(command_);
        return;
    }
    const SceneObject& self = object();
    const Vec3 position = flat(self.position());
    // The route may have lost children since the last frame, so the index is brought back into
    // range before point() uses it.
    target_ = std::clamp(target_, 0, count - 1);
    // Points passed: on to the next (several in one frame on a tight route).
    for (int guard = 0; guard < count && (point(target_) - position).length() < reachRadius;
         ++guard) {
        // The guard in the loop allows at most count advances, so a looped route whose points all
        // lie within reach cannot spin forever.
        if (target_ + 1 < count) {
            ++target_;
        } else if (loop) {
            target_ = 0;
        } else {
            // Once set, later frames take the early branch above and just hold the handbrake.
            finished_ = true;
            command_.handbrake = true;
            v->driveBy(command_);
            return;
        }
    }

    const Vec3 forward = flat(self.forward());
    const float error = deltaAngle(heading(forward), heading(point(target_) - position));
    // An error of 10 degrees with the default 25 steers 0.4; the floor of 1 avoids dividing by
    // zero.
    command_.steer = std::clamp(error / std::max(fullSteerAngle, 1.0f), -1.0f, 1.0f);

    const Body* body = self.getComponent<Body>();
    // Signed, so rolling backwards counts as negative speed; without a Body the speed reads as 0.
    const float speed = body ? dot(body->velocity(), forward.normalized()) : 0;
    wanted_ = speedLimit(position, count);
    // Far off the heading: slow to the corner speed until it points the right way.
    if (std::abs(error) > 60) wanted_ = std::min(wanted_, cornerSpeed);
    // From 0.5 below to 1 above the wanted speed neither pedal is pressed, which keeps them from
    // alternating. Wanted 14 at speed 12.5 gives throttle 0.5; wanted 7 at speed 9 gives brake
    // 0.5.
    if (speed < wanted_ - 0.5f) {
        command_.throttle = std::clamp((wanted_ - speed) / 3.0f, 0.25f, 1.0f);
    } else if (speed > wanted_ + 1.0f && speed > 0.5f) {
        command_.brake = std::clamp((speed - wanted_) / 4.0f, 0.1f, 1.0f);
    }
    if (wanted_ < 0.5f && std::abs(speed) < 1.0f) command_.handbrake = true;
    v->driveBy(command_);
}

void VehicleAiDriver::onDisabled() {
    if (DrivenVehicle* v = vehicle()) v->releaseDrive();
}

}  // namespace grit
