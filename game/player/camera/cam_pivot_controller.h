#pragma once
// The third-person camera rig on a pivot object whose child holds the camera: the pivot follows
// the character's chest and turns with the look input; the camera sits behind and beside it,
// closer when armed, frames the body after death and is pulled in front of obstacles. The rig
// also owns slow motion and the kick of recoil and punches.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace grit::render {
class Camera;
}

namespace game {

class GameManagerAndUI;
class ThirdPersonController;
class Vehicle;

class CamPivotController : public grit::Component {
  public:
    grit::Ref<ThirdPersonController> PlayerTarget;
    grit::Ref<grit::render::Camera> mCamera;
    bool IsMobile = false;
    /// Pivot follow rate.
    float MovementSpeed = 25;
    /// Accept kicks from Shake and from punches.
    bool CameraShakeWhenShooting = true;
    float CameraShakeSensibility = 0.5f;
    /// Obstacles for the camera on foot, and while driving.
    uint32_t CameraCollisionLayer = 0;
    uint32_t CameraCollisionDrivingLayer = 0;
    /// Look sensitivity.
    float RotationSpeed = 5;
    /// Camera distance behind the pivot, unarmed and armed.
    float Distance = 3;
    float IsArmedDistance = 1;
    int FPS_Limit = 60;
    /// Pivot height above the chest bone.
    float TargetHeight = 0;
    /// Camera offsets: sideways (over the shoulder) and up.
    float X_adjust = 0.6f;
    float Y_adjust = 0.45f;
    bool Aiming = false;
    float DistanceCarDriving = 7;
    float DistanceMotocycleDriving = 5;
    float X_adjustDriving = 0, Y_adjustDriving = 0, Z_adjustDriving = 1;
    bool VehicleCameraAutoRotation = false;
    float MinRotation = -80, MaxRotation = 80;
    /// Current pitch and heading of the pivot.
    float rotX = 0, rotY = 0;
    /// Pitch the pivot is moving to.
    float rotxtarget = 0;
    /// Run the per-frame recovery from slow motion.
    bool EnableSlowmotion = true;
    float SlowDownFactor = 0.05f;
    float SlowDownLenght = 1;

    void onEnabled() override;
    void onFirstFrame() override;
    void onFrame() override;
    void onFixedStep() override;
    void onLateFrame() override;
    void onDestroyed() override;

    void DoSlowMotion(float timescale, float duration);
    void DisableSlowmotion();
    void Shake(float Strenght);

    float actualDistance() const { return ActualDistance; }
    /// Seconds without look input while driving.
    float timeToAutoRotation() const { return CurrentTimeToAutoRotation; }
    float startFieldOfView() const { return StartCameraFOV; }

    static void reflect(grit::TypeBuilder<CamPivotController>& t);

  private:
    void findCamera();
    bool targetAlive() const;
    grit::Vec3 followTarget() const;
    // The driving side (cam_pivot_driving.cpp).
    /// The vehicle the followed character drives, or null on foot.
    const Vehicle* drivenVehicle() const;
    void autoRotateBehindVehicle(const Vehicle& vehicle, float dt);
    grit::Vec3 drivingTarget(const Vehicle& vehicle) const;
    void placeDrivingCamera(const Vehicle& vehicle, grit::SceneObject& camera) const;

    float StartCameraFOV = 60;
    float ActualDistance = 5;
    float CurrentTimeToAutoRotation = 0;
    float xmouse = 0, ymouse = 0;
    grit::Ref<GameManagerAndUI> hud_;
    bool slowMotionOn_ = false;
};

}  // namespace game
