/*
 * Turns look input into the pivot's pitch and heading, moves the pivot after the character and
 * places the camera around it. onFrame rotates the pivot, onFixedStep moves it, and onLateFrame
 * places the camera, with the obstacle test last so that it corrects whichever placement came
 * before. The angles carry the view from frame to frame, and both Shake and the driving code write
 * to them. Slow motion changes the shared TimeScale and the engine's fixed step, and
 * DisableSlowmotion puts both back.
 */
#include "game/player/camera/cam_pivot_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/display.h"
#include "engine/render/components.h"
#include "game/common/player_settings.h"
#include "game/common/time_scale.h"
#include "game/flow/ui_manager.h"
#include "game/player/input/orra_input.h"
#include "game/player/input/virtual_controls.h"
#include "game/player/third_person_controller.h"
#include "game/player/weapon.h"
#include "game/vehicles/vehicle.h"

namespace game {

using grit::Quat;
using grit::Vec3;

namespace {
// Fixed step at normal speed. Slow motion scales it down, and DisableSlowmotion returns to this
// value.
constexpr float kNormalFixedStep = 0.02f;

// Closes a share of the gap each frame. At rate 5 and a frame of 0.02 seconds that is a tenth:
// from 3 towards 1 gives 2.8. The clamp makes a very long frame land on the target instead of
// passing it.
float blend(float value, float target, float rate, float dt) {
    return value + (target - value) * grit::clamp01(rate * dt);
}
}  // namespace

void CamPivotController::findCamera() {
    for (grit::SceneObject* child : object().children())
        if (auto* cam = child->getComponentInChildren<grit::render::Camera>(true)) {
            mCamera = cam;
            return;
        }
}

void CamPivotController::onEnabled() {
    findCamera();
}

void CamPivotController::onFirstFrame() {
    findCamera();
    // Taken before any aiming narrows the view, since onLateFrame widens back to this value.
    if (const grit::render::Camera* cam = mCamera.get()) StartCameraFOV = cam->fieldOfView;
    hud_ = engine().findFirst<GameManagerAndUI>();
    if (const GameManagerAndUI* hud = hud_.get()) IsMobile = hud->IsMobile;
    if (!PlayerTarget) PlayerTarget = engine().findFirst<ThirdPersonController>();
    if (const ThirdPersonController* p = PlayerTarget.get())
        rotY = p->object().rotation().eulerAngles().y;
    if (grit::Display* d = engine().service<grit::Display>()) {
        d->setTargetFrameRate(FPS_Limit);
        // The cursor is locked for looking on desktop.
        if (!IsMobile) d->setCursorLocked(true);
    }
}

void CamPivotController::onDestroyed() {
    // Slow motion started by this rig ends with it (a scene reload mid-effect).
    if (slowMotionOn_) DisableSlowmotion();
    if (grit::Display* d = engine().service<grit::Display>()) d->setCursorLocked(false);
}

bool CamPivotController::targetAlive() const {
    const ThirdPersonController* p = PlayerTarget.get();
    return p && !p->IsDead;
}

// The target must exist: without a vehicle it is used unchecked, and onFixedStep tests targetAlive
// first.
Vec3 CamPivotController::followTarget() const {
    if (const Vehicle* v = drivenVehicle()) return drivingTarget(*v);
    const ThirdPersonController* p = PlayerTarget.get();
    const grit::SceneObject& body = p->object();
    // Without a skeleton the chest is taken 1.4 above the feet.
    const grit::SceneObject* spine = p->HumanoidSpine.get();
    const Vec3 chest = spine ? spine->position() : body.position() + body.up() * 1.4f;
    return chest + body.up() * TargetHeight;
}

void CamPivotController::onFrame() {
    grit::Engine& e = engine();
    const float dt = e.time().deltaTime;
    // The HUD switches between touch and desktop controls as the player changes device.
    if (const GameManagerAndUI* hud = hud_.get()) IsMobile = hud->IsMobile;
    if (targetAlive()) {
        // The player's own sensitivity and inversion on top of the rig's.
        const PlayerSettings& look = PlayerSettings::of(e);
        // Aiming halves the turning speed. With an axis value of 1, sensitivity 1, RotationSpeed 5
        // and a frame of 0.02 seconds, rotY turns by 10, or by 5 while aiming.
        const float k = (Aiming ? 50.0f : 100.0f) * look.lookSensitivity();
        xmouse = OrraInput::GetAxis(OrraInput::Axis::RotateVertical) * k * dt;
        if (look.invertLook()) xmouse = -xmouse;
        ymouse = OrraInput::GetAxis(OrraInput::Axis::RotateHorizontal) * k * dt;
        rotxtarget = std::clamp(rotxtarget - xmouse * RotationSpeed, MinRotation, MaxRotation);
        // rotX trails the clamped target, by 60% of the gap per frame at the normal fixed step
        // (0.02 * 30). This is also what brings the view back after a kick from Shake.
        rotX += (rotxtarget - rotX) * grit::clamp01(e.time().fixedDeltaTime * 30);
        rotY += ymouse * RotationSpeed;
        object().setRotation(Quat::euler(rotX, rotY, 0));
        // Comes after the rotation is set, so the angles it changes show on the next frame.
        if (const Vehicle* v = drivenVehicle()) autoRotateBehindVehicle(*v, dt);
    }

    TimeScale& ts = TimeScale::of(e);
    // Unscaled time keeps the recovery from being slowed by the slow motion itself. With a length
    // of 10, a frame of 0.02 seconds gives back 0.002.
    if (EnableSlowmotion) {
        // Only the slow-motion factor recovers; a pause or an open ad stays at 0.
        ts.recover(static_cast<float>(e.time().unscaledDeltaTime) / SlowDownLenght);
        const grit::input::Input* in = grit::input::inputOf(e);
        if (in && in->keyUp(grit::input::Key::L)) DoSlowMotion(0.1f, 10);
    }
    // The cursor looks around only while the game runs with no panel up: a paused game, a
    // panel (win, fail, pause, a prompt) or an open ad give it back for their buttons.
    if (grit::Display* d = e.service<grit::Display>()) {
        // With touch controls the cursor is never captured.
        const bool look = !IsMobile && !ts.anyHold() && !UIManager::anyPanelUp();
        if (d->cursorLocked() != look) d->setCursorLocked(look);
    }
}

void CamPivotController::onFixedStep() {
    if (!targetAlive()) return;
    grit::SceneObject& pivot = object();
    // At the default speed of 25 and a step of 0.02 the pivot covers half of the remaining
    // distance per step.
    const float t = grit::clamp01(MovementSpeed * engine().time().fixedDeltaTime);
    pivot.setPosition(grit::lerp(pivot.position(), followTarget(), t));
}

void CamPivotController::onLateFrame() {
    grit::render::Camera* cam = mCamera.get();
    if (!cam) return;
    ThirdPersonController* player = PlayerTarget.get();
    grit::SceneObject& pivot = object();
    grit::SceneObject& camObj = cam->object();
    const float dt = engine().time().deltaTime;
    const Vehicle* driven = drivenVehicle();

    // Aiming still holds the last frame's value here. On the first aiming frame the shoulder
    // position is therefore set once more, and a weapon with an aim mode then replaces it.
    if (!Aiming && !driven)
        camObj.setPosition(pivot.position() - pivot.forward() * ActualDistance +
                           pivot.right() * X_adjust + pivot.up() * Y_adjust);

    Aiming = player && player->IsAiming;
    // Aiming with a weapon that has an aim mode moves the camera to the weapon's spot and
    // narrows the view; otherwise the view widens back to its own field of view.
    const Weapon* weapon = player ? player->WeaponInUse.get() : nullptr;
    if (Aiming && weapon && weapon->AimMode != Weapon::WeaponAimMode::None) {
        const grit::SceneObject& w = weapon->object();
        const Vec3 at = weapon->CameraAimingPosition;
        // The sideways and upward offsets follow the weapon, but the depth follows the pivot, so
        // it stays along the line of sight.
        camObj.setPosition(w.position() + w.right() * at.x + w.up() * at.y +
                           pivot.forward() * at.z);
        cam->fieldOfView = blend(cam->fieldOfView, weapon->CameraFOV, 15, dt);
    } else {
        cam->fieldOfView = blend(cam->fieldOfView, StartCameraFOV, 10, dt);
    }

    // onFrame and onFixedStep no longer move the pivot once the target is dead, so it is put on
    // the body here.
    if (player && player->IsDead) {
        const grit::SceneObject* spine = player->HumanoidSpine.get();
        const Vec3 at =
            spine ? spine->position() : player->object().position() + player->object().up() * 1.4f;
        pivot.setPosition(at);
        camObj.setPosition(at - pivot.forward() * Distance + pivot.right() * 1.0f);
        camObj.lookAt(at);
    }

    const bool armed = player && player->IsArmed;
    // Updated after the camera was placed, so the new distance counts from the next frame. It
    // starts at 5 and eases in to Distance or IsArmedDistance.
    ActualDistance = blend(ActualDistance, armed ? IsArmedDistance : Distance, 5, dt);

    // Comes after the aiming and death placements and replaces either of them while a vehicle is
    // driven.
    if (driven) placeDrivingCamera(*driven, camObj);

    // Keep the camera in front of whatever stands between the shoulder (or, driving, the pivot)
    // and it.
    if (grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>()) {
        // On foot the line starts at half the shoulder offset: 0.3 to the right and 0.225 up with
        // the defaults.
        const Vec3 from = driven ? pivot.position()
                                 : pivot.position() + pivot.right() * (X_adjust * 0.5f) +
                                       pivot.up() * (Y_adjust * 0.5f);
        grit::RaycastHit hit;
        const uint32_t mask = driven ? CameraCollisionDrivingLayer : CameraCollisionLayer;
        if (world->linecast(from, camObj.position(), hit, mask))
            camObj.setPosition(hit.point + hit.normal * 0.05f);
    }
}

void CamPivotController::DoSlowMotion(float timescale, float duration) {
    // Has to come before the clamp, which would let a NaN through.
    if (!std::isfinite(timescale) || !std::isfinite(duration)) return;
    SlowDownFactor = std::clamp(timescale, 0.0f, 1.0f);
    // A zero length would divide the recovery by zero.
    SlowDownLenght = std::max(duration, 0.01f);
    TimeScale::of(engine()).setSlowMotion(SlowDownFactor);
    // Shrinking the step with the time scale keeps the number of physics steps per real second: at
    // factor 0.1 the step is 0.002, still 50 steps.
    engine().time().fixedDeltaTime = SlowDownFactor * kNormalFixedStep;
    slowMotionOn_ = true;
    // A duration of 10 schedules the return to normal after 4 seconds, well before the gradual
    // recovery would have run its full length.
    callLater("DisableSlowmotion", SlowDownLenght * 0.4);
}

void CamPivotController::DisableSlowmotion() {
    SlowDownFactor = 1;
    SlowDownLenght = 1;
    TimeScale::of(engine()).setSlowMotion(1);
    engine().time().fixedDeltaTime = kNormalFixedStep;
    slowMotionOn_ = false;
}

void CamPivotController::Shake(float Strenght) {
    // Only rotX is kicked, not rotxtarget, so the aim returns by itself. A strength of 2 at the
    // default sensibility of 0.5 adds 1.
    if (CameraShakeWhenShooting) rotX += CameraShakeSensibility * Strenght;
}

void CamPivotController::reflect(grit::TypeBuilder<CamPivotController>& t) {
    using T = CamPivotController;
    t.field("PlayerTarget", &T::PlayerTarget)
        .field("mCamera", &T::mCamera)
        .field("IsMobile", &T::IsMobile)
        .field("MovementSpeed", &T::MovementSpeed)
        .field("CameraShakeWhenShooting", &T::CameraShakeWhenShooting)
        .field("CameraShakeSensibility", &T::CameraShakeSensibility)
        .field("CameraCollisionLayer", &T::CameraCollisionLayer)
        .field("CameraCollisionDrivingLayer", &T::CameraCollisionDrivingLayer)
        .field("RotationSpeed", &T::RotationSpeed)
        .field("Distance", &T::Distance)
        .field("IsArmedDistance", &T::IsArmedDistance)
        .field("FPS_Limit", &T::FPS_Limit)
        .field("TargetHeight", &T::TargetHeight)
        .field("X_adjust", &T::X_adjust)
        .field("Y_adjust", &T::Y_adjust)
        .field("Aiming", &T::Aiming)
        .field("DistanceCarDriving", &T::DistanceCarDriving)
        .field("DistanceMotocycleDriving", &T::DistanceMotocycleDriving)
        .field("X_adjustDriving", &T::X_adjustDriving)
        .field("Y_adjustDriving", &T::Y_adjustDriving)
        .field("Z_adjustDriving", &T::Z_adjustDriving)
        .field("VehicleCameraAutoRotation", &T::VehicleCameraAutoRotation)
        .field("MinRotation", &T::MinRotation)
        .field("MaxRotation", &T::MaxRotation)
        .field("rotX", &T::rotX)
        .field("rotY", &T::rotY)
        .field("rotxtarget", &T::rotxtarget)
        .field("EnableSlowmotion", &T::EnableSlowmotion)
        .field("SlowDownFactor", &T::SlowDownFactor)
        .field("SlowDownLenght", &T::SlowDownLenght)
        .method("DisableSlowmotion", &T::DisableSlowmotion)
        .method("Shake", &T::Shake);
}

}  // namespace game
