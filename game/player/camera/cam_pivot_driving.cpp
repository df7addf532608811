// The camera rig while the character drives: the pivot follows the vehicle, turns itself behind
// it after a while without look input, and the camera stands farther back (more for a car than
// for a motorcycle).
#include "engine/math/math.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"
#include "game/vehicles/vehicle.h"

namespace game {

using grit::Vec3;

namespace {
constexpr float kSecondsToAutoRotation = 3;
}

// Driving with no vehicle set also gives null, so the rig then behaves as on foot.
const Vehicle* CamPivotController::drivenVehicle() const {
    const ThirdPersonController* p = PlayerTarget.get();
    return p && p->IsDriving ? p->VehicleInArea.get() : nullptr;
}

// Waits for a spell without look input, then turns the view behind the vehicle until the player
// looks around again. Any look input restarts the wait.
void CamPivotController::autoRotateBehindVehicle(const Vehicle& vehicle, float dt) {
    const bool looking = xmouse != 0 || ymouse != 0;
    if (looking) {
        CurrentTimeToAutoRotation = 0;
        VehicleCameraAutoRotation = false;
    }
    if (looking || !VehicleCameraAutoRotation) {
        CurrentTimeToAutoRotation += dt;
        if (CurrentTimeToAutoRotation >= kSecondsToAutoRotation) {
            VehicleCameraAutoRotation = true;
            CurrentTimeToAutoRotation = 0;
        }
    }
    if (VehicleCameraAutoRotation && !looking) {
        const Vec3 e = vehicle.object().rotation().eulerAngles();
        rotY = grit::lerpAngle(rotY, e.y, grit::clamp01(2 * dt));
        // Changes the target and not rotX, which follows it in onFrame. A frame of 0.02 seconds
        // closes 4% of the gap in heading and 10% in pitch.
        rotxtarget = grit::lerpAngle(rotxtarget, e.x, grit::clamp01(5 * dt));
    }
}

Vec3 CamPivotController::drivingTarget(const Vehicle& vehicle) const {
    const grit::SceneObject& v = vehicle.object();
    // PlayerTarget is set here, because followTarget calls this only with a vehicle that
    // drivenVehicle found through it.
    const grit::SceneObject& character = PlayerTarget->object();
    return v.position() + character.up() * Y_adjustDriving + v.forward() * Z_adjustDriving;
}

void CamPivotController::placeDrivingCamera(const Vehicle& vehicle,
                                            grit::SceneObject& camera) const {
    const grit::SceneObject& pivot = object();
    // Every type other than Motorcycle gets the car's distance. It applies at once, without the
    // blending that ActualDistance has on foot.
    const float d = vehicle.TypeOfVehicle == Vehicle::VehicleType::Motorcycle
                        ? DistanceMotocycleDriving
                        : DistanceCarDriving;
    camera.setPosition(pivot.position() - pivot.forward() * d + pivot.right() * X_adjustDriving +
                       pivot.up() * Y_adjustDriving);
}

}  // namespace game
