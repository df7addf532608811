#pragma once
// What a driver asks of a vehicle: the one way commands reach `Vehicle`. The player's input
// facade fills it while the player drives; an AI driver, a touch panel or a test sets it through
// `Vehicle::SetInput` after switching the vehicle's `ExternalInput` on.
namespace game {

struct VehicleInput {
    /// Forward drive, 0..1.
    float throttle = 0;
    /// Backward drive, 0..1: it slows a vehicle rolling forward, then reverses it.
    float brake = 0;
    /// −1 (full left) .. 1 (full right).
    float steer = 0;
    /// Full brake torque on every wheel.
    bool handbrake = false;

    /// Throttle less brake, −1..1: the vehicle's one drive value (negative reverses).
    float drive() const;
    /// The same values with every number finite and inside its range.
    VehicleInput clamped() const;
};

}  // namespace game
