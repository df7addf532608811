#pragma once
// A drivable car or motorcycle on the engine's wheels: motor, brake and friction torque per
// wheel, the steering rate, a speed limit, the anti-roll bar (cars), air control, levelling in
// the air, recovery when lying on the roof or side, and for motorcycles a lean angle and a
// ground-aligned pivot that keep the two-wheeler upright. A hard frontal crash kills the driver.
// It acts on its input only while `IsOn`, which the driving player sets every frame.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/quat.h"
#include "engine/physics/physics_types.h"
#include "engine/services/driven_vehicle.h"
#include "game/vehicles/vehicle_input.h"

namespace grit {
class Body;
class MeshCollider;
class WheelCollider;
}  // namespace grit

namespace game {

class ThirdPersonController;

class Vehicle : public grit::Component, public grit::DrivenVehicle {
  public:
    enum class VehicleType : int { Car = 0, Motorcycle = 1 };
    /// After the input system, which fills the facade the vehicle reads.
    static constexpr int kExecutionOrder = 0;

    VehicleType TypeOfVehicle = VehicleType::Car;
    /// Optional steering-wheel model, turned about its local y.
    grit::Ref<grit::SceneObject> SteeringWheel;
    /// Speed limit of the body, units per second.
    float MaxVelocity = 60;
    /// Motor torque per wheel at full throttle.
    float TorqueForce = 2000;
    /// Brake torque per wheel while braking.
    float BreakForce = 8000;
    /// Brake torque per wheel with the throttle released.
    float Friction = 200;
    /// Anti-roll bar stiffness (cars).
    float AntiRoll = 50000;
    /// Steering rate: the fraction per second by which steer angles move to their target.
    float WheelRotationVelocity = 5;
    /// Steer angle at full steering input.
    float WheelAngleMax = 45;
    /// Speed (units per second) at which the steer angle at full input is half of
    /// `WheelAngleMax`, so a fast car turns as far as its tyres can follow; 0 keeps the full
    /// angle at every speed.
    float SteerFalloffSpeed = 0;
    /// Motorcycle lean at full steering input.
    float MotocycleAngleMax = 30;
    /// Motorcycle: free-standing pivot kept on the ground under the vehicle.
    grit::Ref<grit::SceneObject> MotorcycleBodyPivot;
    /// Motorcycle: child of the pivot that carries the lean.
    grit::Ref<grit::SceneObject> MotorcycleRotZ;
    /// The driver's seat point.
    grit::Ref<grit::SceneObject> PlayerLocation;
    /// Where the driver's hands and feet go.
    grit::Ref<grit::SceneObject> LeftHandPositionIK, RightHandPositionIK, LeftFootPositionIK,
        RightFootPositionIK;
    /// Steering and throttle also turn the body (torque).
    bool AirControl = false;
    float InAirForce = 0;
    /// Layers of the ground ray and of the overturn box.
    uint32_t WhatIsGround = 0;
    /// The body's centre of mass and the ground ray's origin.
    grit::Ref<grit::SceneObject> CenterOfMassPosition;
    /// Cars: the first two are the steered front wheels; motorcycles: the first is the front.
    std::vector<grit::Ref<grit::WheelCollider>> WheelColliders;
    /// The visible wheel models, one per wheel collider, in the same order.
    std::vector<grit::Ref<grit::SceneObject>> Wheels;
    bool KillPlayerWhenHitsTooHard = false;
    /// Forward speed above which a collision kills the driver.
    float VelocityToKillPLayer = 30;
    grit::Ref<grit::Body> rb;
    bool CheckOverturned = false;
    /// Centre of the overturn box in the vehicle's axes, and its half extents.
    grit::Vec3 OverturnedCheckOfsset;
    grit::Vec3 OverturnedCheckScale;
    /// Being turned back onto its wheels.
    bool IsOverturned = false;
    /// A driver is in control.
    bool IsOn = false;
    /// The ground ray hit ground in the last frame.
    bool OnFloor = false;
    /// Motorcycle lean control is allowed (false over a "Loop" surface).
    bool ControllRotation = false;
    /// Build the collision-correction object before the first frame.
    bool GenerateOnStart = false;
    /// The visible body mesh.
    grit::Ref<grit::SceneObject> VehicleMesh;
    /// The commands come from `SetInput` (an AI driver, a touch panel) instead of the player's
    /// input facade.
    bool ExternalInput = false;

    void onFirstFrame() override;
    void onFrame() override;
    void onFixedStep() override;
    void onCollisionEnter(const grit::Collision& c) override;

    /// The commands of the next frames, used while `ExternalInput` is on.
    void SetInput(const VehicleInput& input);
    const VehicleInput& input() const { return input_; }
    /// An AI driver's commands: it is the driver now (`IsOn`, `ExternalInput`).
    void driveBy(const grit::DriveCommand& command) override;
    /// The AI driver lets go: no driver, no commands.
    void releaseDrive() override;

    void VehicleControl();
    void UpdateWheelsMeshes();
    void ControllMotorcycle();
    void AntiOverturned();
    void InputController();
    void UpdateMeshColliderCorrection();
    void GenerateMeshColliderCorrection();
    void Overturned();

    // Read-only views of private state (driver, camera, tests).
    float horizontal() const { return _horizontal; }
    float vertical() const { return _vertical; }
    bool braking() const { return _break; }
    /// Current motorcycle lean in degrees.
    float lean() const { return RotZ; }
    const grit::RaycastHit& groundHit() const { return hit; }
    grit::MeshCollider* correctionCollider() const;
    ThirdPersonController* driver() const;

    static void reflect(grit::TypeBuilder<Vehicle>& t);

  private:
    void setup();
    void probeGround(float dt);
    /// Turns the vehicle towards upright by `fraction`.
    void levelTowardsUp(float fraction);
    void steerCar(grit::WheelCollider& wheel, float dt);
    void steerMotorcycleFront(const grit::WheelCollider& wheel, float dt);
    void turnSteeringWheel(const grit::WheelCollider& wheel, float dt);
    float suspensionTravel(const grit::WheelCollider& wheel);
    VehicleInput playerInput() const;
    /// The steer angle at full input for the current speed.
    float steerAngleMax() const;

    grit::Ref<ThirdPersonController> pl;
    float _horizontal = 0;
    float _vertical = 0;
    bool _break = false;
    float RotZ = 0;
    float SmothSteeringWheel = 0;
    grit::RaycastHit hit;
    grit::Ref<grit::MeshCollider> MeshColliderCorrect;
    // Scratch: a wheel collider's world pose.
    grit::Vec3 pos;
    grit::Quat rot;
    VehicleInput input_;
    bool setupDone_ = false;
    bool warnedNoDriver_ = false;
    bool warnedNoTravel_ = false;
    bool warnedRig_ = false;
};

}  // namespace game
