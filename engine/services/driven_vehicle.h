#pragma once
// What an AI driver needs of a vehicle: a way to give it the pedals and the wheel. The game's
// vehicle implements it, so the driver moves it through the same physics as a player would.
namespace grit {

struct DriveCommand {
    /// Forward drive, 0..1.
    float throttle = 0;
    /// Backward drive, 0..1 (slows a vehicle rolling forward, then reverses it).
    float brake = 0;
    /// −1 (full left) .. 1 (full right).
    float steer = 0;
    bool handbrake = false;
};

class DrivenVehicle {
  public:
    /// Takes the vehicle's controls for this frame.
    virtual void driveBy(const DriveCommand& command) = 0;
    /// Gives the controls back (the vehicle then waits for a driver again).
    virtual void releaseDrive() = 0;

  protected:
    ~DrivenVehicle() = default;
};

}  // namespace grit
