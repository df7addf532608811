/*
 * Runs a car or motorcycle in two rhythms. The frame update probes the ground, checks for a
 * rollover, reads the drive input and moves the wheel models; the fixed step turns that input into
 * torque, braking and steering, with an anti-roll force for cars or a lean for motorcycles. The
 * two meet in shared fields: the frame side writes _horizontal, _vertical, _break, hit and
 * OnFloor, and the fixed step reads them. Input comes from the player or, while ExternalInput is
 * set, from the last SetInput or driveBy. Both loops call setup first if it has not run.
 */
#include "game/vehicles/vehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/math/math.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/wheel_collider.h"
#include "game/player/input/orra_input.h"
#include "game/player/third_person_controller.h"

namespace game {

using grit::Quat;
using grit::Vec3;

namespace {

/// An angle in (−180, 180].
float signedDegrees(float deg) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270
    // becomes −90, −190 becomes 170, and −180 becomes 180.
    float a = std::fmod(deg, 360.0f);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    return a;
}

float finiteOr(float v, float fallback) {
    // Needed ahead of std::clamp, which lets NaN through. An infinite value also becomes the
    // fallback, not the nearer limit.
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

float VehicleInput::drive() const {
    const VehicleInput c = clamped();
    // Throttle and brake cancel out in one signed value: throttle 1 with brake 0.25 drives at
    // 0.75, and brake alone gives a negative drive, which is reverse torque.
    return std::clamp(c.throttle - c.brake, -1.0f, 1.0f);
}

VehicleInput VehicleInput::clamped() const {
    VehicleInput c;
    c.throttle = std::clamp(finiteOr(throttle, 0), 0.0f, 1.0f);
    c.brake = std::clamp(finiteOr(brake, 0), 0.0f, 1.0f);
    c.steer = std::clamp(finiteOr(steer, 0), -1.0f, 1.0f);
    c.handbrake = handbrake;
    return c;
}

ThirdPersonController* Vehicle::driver() const {
    return pl.get();
}

void Vehicle::SetInput(const VehicleInput& in) {
    // Takes effect at the next InputController, and only while ExternalInput is set; otherwise the
    // player's input overwrites it there.
    input_ = in.clamped();
}

void Vehicle::driveBy(const grit::DriveCommand& command) {
    // Without this flag InputController would replace the command with the player's input. The
    // command stays in force until the next one or releaseDrive.
    ExternalInput = true;
    IsOn = true;
    SetInput({command.throttle, command.brake, command.steer, command.handbrake});
}

void Vehicle::releaseDrive() {
    // From the next fixed step VehicleControl holds the wheels with the parking brake, and
    // ControllMotorcycle stops leaning the vehicle.
    IsOn = false;
    ExternalInput = false;
    SetInput({});
}

void Vehicle::onFirstFrame() {
    setup();
}

void Vehicle::setup() {
    // Reached from onFirstFrame, onFrame or onFixedStep, whichever comes first; the flag is set
    // before the work so that it runs once.
    if (setupDone_) return;
    setupDone_ = true;
    grit::Engine& e = engine();
    grit::SceneObject& self = object();
    pl = e.findFirst<ThirdPersonController>();
    // The correction collider lives at the scene root and follows the body mesh by itself.
    if (grit::MeshCollider* c = MeshColliderCorrect.get()) c->object().setParent(nullptr);
    rb = self.getComponent<grit::Body>();
    // The body wants the point in the vehicle's own space, while the marker gives a world
    // position.
    if (grit::Body* b = rb.get(); b && CenterOfMassPosition)
        b->setCenterOfMass(self.inverseTransformPoint(CenterOfMassPosition->position()));
    // ControllMotorcycle sets the pivot's world pose and then turns the vehicle. If the pivot
    // stayed below the vehicle, that turn would move it as well.
    if (TypeOfVehicle == VehicleType::Motorcycle)
        if (grit::SceneObject* pivot = MotorcycleBodyPivot.get()) pivot->setParent(nullptr);
    if (GenerateOnStart) GenerateMeshColliderCorrection();

    // A car needs two wheels because the first two are steered and joined by the anti-roll force;
    // a motorcycle needs its pivot and lean objects instead. A failed check only warns, and the
    // methods test their own references.
    const bool rigOk =
        CenterOfMassPosition && !WheelColliders.empty() &&
        (TypeOfVehicle == VehicleType::Motorcycle ? MotorcycleBodyPivot && MotorcycleRotZ
                                                  : WheelColliders.size() >= 2);
    if (!rigOk && !warnedRig_) {
        warnedRig_ = true;
        grit::log::warning("Vehicle '" + self.path() +
                           "': the rig lacks its centre of mass, wheels or (motorcycles) pivot; "
                           "what needs them is skipped");
    }
}

void Vehicle::onFrame() {
    if (!setupDone_) setup();
    const float dt = engine().time().deltaTime;
    // Runs first, so that the floor state is fresh for the fixed steps that follow.
    probeGround(dt);
    Overturned();
    InputController();
    UpdateWheelsMeshes();
}

void Vehicle::levelTowardsUp(float fraction) {
    grit::SceneObject& self = object();
    const Quat r = self.rotation();
    // The target is the shortest turn that brings the vehicle's up to world up, and only a
    // fraction of it is applied. At 60 frames a second Overturned's dt × 0.3 is 0.005 of the
    // remaining tilt per frame.
    self.setRotation(grit::lerp(r, Quat::fromToRotation(self.up(), Vec3::up()) * r, fraction));
}

void Vehicle::probeGround(float dt) {
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    const grit::SceneObject* com = CenterOfMassPosition.get();
    // The ray goes 5 units along the vehicle's own down, not the world's, so the track of a loop
    // still counts as floor when the vehicle hangs upside down. Without a physics world or a
    // centre of mass the vehicle counts as airborne.
    const bool onGround =
        world && com && world->raycast(com->position(), -object().up(), 5, hit, WhatIsGround);
    if (onGround) {
        OnFloor = true;
        const grit::SceneObject* ground = hit.object.get();
        // On an object tagged Loop this is false, which makes ControllMotorcycle hold the lean at
        // 0.
        ControllRotation = !(ground && ground->compareTag("Loop"));
        return;
    }
    hit = {};
    ControllRotation = true;
    levelTowardsUp(dt * 0.2f);
    OnFloor = false;
}

void Vehicle::Overturned() {
    if (!CheckOverturned) return;
    grit::SceneObject& self = object();
    const Vec3 o = OverturnedCheckOfsset;
    const Vec3 centre =
        self.position() + self.up() * o.y + self.right() * o.x + self.forward() * o.z;
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    const bool touching =
        world && world->checkBox(centre, OverturnedCheckScale, self.rotation(), WhatIsGround);
    const float roll = signedDegrees(self.rotation().eulerAngles().z);
    // Past 45 degrees of roll to either side, ground contact in the box sets IsOverturned. From
    // then on the vehicle is levelled even when the box no longer touches, until the roll is back
    // within 45 degrees. A vehicle rolled in the air that has not touched is left alone here.
    if (roll > 45 || roll < -45) {
        if (touching)
            IsOverturned = true;
        else if (!IsOverturned)
            return;
        levelTowardsUp(engine().time().deltaTime * 0.3f);
    } else {
        IsOverturned = false;
    }
}

VehicleInput Vehicle::playerInput() const {
    VehicleInput in;
    const grit::input::Input* keys = grit::input::inputOf(engine());
    float drive = OrraInput::GetAxis(OrraInput::Axis::MoveVertical);
    // The pad's triggers drive as well: right forward, left back.
    if (keys) drive += keys->axis("Drive");
    // Stick and triggers add up, so 0.7 and 0.6 would give 1.3 without the limit.
    drive = std::clamp(drive, -1.0f, 1.0f);
    // A held jump (the touch brake button too) is full throttle.
    if (OrraInput::GetButton(OrraInput::Buttons::JumpButton)) drive = 1;
    // Splits the signed drive into two positive halves, which VehicleInput::drive joins again:
    // −0.4 becomes throttle 0 and brake 0.4. The wheel brakes themselves are fully applied by
    // handbrake, not by this value.
    in.throttle = std::max(drive, 0.0f);
    in.brake = std::max(-drive, 0.0f);
    in.steer = OrraInput::GetAxis(OrraInput::Axis::MoveHorizontal);
    in.handbrake = OrraInput::GetButton(OrraInput::Buttons::NextWeaponButton) ||
                   (keys && keys->button("Handbrake"));
    return in;
}

void Vehicle::InputController() {
    const VehicleInput in = ExternalInput ? input_ : playerInput().clamped();
    // Keeps input_ equal to the input in force, whoever is driving.
    if (!ExternalInput) input_ = in;
    _horizontal = in.steer;
    _vertical = in.drive();
    _break = in.handbrake;
}

void Vehicle::UpdateWheelsMeshes() {
    // Colliders and models are paired by index; entries without a partner in the other list are
    // ignored.
    const size_t n = std::min(WheelColliders.size(), Wheels.size());
    for (size_t i = 0; i < n; ++i) {
        const grit::WheelCollider* w = WheelColliders[i].get();
        grit::SceneObject* model = Wheels[i].get();
        if (!w || !model) continue;
        w->worldPose(pos, rot);
        model->setPositionAndRotation(pos, rot);
    }
}

void Vehicle::onFixedStep() {
    if (!setupDone_) setup();
    // Moves the correction collider to the body mesh's current pose before this step's steering
    // and forces are worked out.
    UpdateMeshColliderCorrection();
    if (TypeOfVehicle == VehicleType::Motorcycle) {
        ControllMotorcycle();
    } else {
        // Unlike the motorcycle's lean, this also acts on a parked car, as it does not look at
        // IsOn.
        AntiOverturned();
    }
    VehicleControl();
}

float Vehicle::steerAngleMax() const {
    const grit::Body* body = rb.get();
    // A falloff speed of 0, below 0 or NaN turns the falloff off. Otherwise the limit halves at
    // that speed: with WheelAngleMax 30 and SteerFalloffSpeed 20 it is 15 at speed 20 and 7.5 at
    // speed 60.
    if (!(SteerFalloffSpeed > 0) || !body) return WheelAngleMax;
    return WheelAngleMax / (1 + body->velocity().length() / SteerFalloffSpeed);
}

void Vehicle::steerCar(grit::WheelCollider& wheel, float dt) {
    // Near the centre, with input within ±0.2, the wheel moves four times as fast, so it
    // straightens quicker than it turns in. With a velocity of 5 and a step of 0.02 it covers 0.1
    // of the remaining angle, or 0.4 when centring.
    const float rate = (_horizontal > 0.2f || _horizontal < -0.2f) ? WheelRotationVelocity
                                                                   : 4 * WheelRotationVelocity;
    wheel.steerAngle = grit::lerp(wheel.steerAngle, steerAngleMax() * _horizontal,
                                  std::clamp(rate * dt, 0.0f, 1.0f));
}

void Vehicle::steerMotorcycleFront(const grit::WheelCollider& wheel, float dt) {
    // Every wheel in turn sets the front wheel from its own angle, so with the rear wheel's 0
    // the front ends each step at f × input × max.
    grit::WheelCollider* front = WheelColliders.empty() ? nullptr : WheelColliders[0].get();
    if (!front) return;
    // With a rear angle of 0, a fraction of 0.1, full input and WheelAngleMax 30, the front ends
    // at 3 degrees on every step and does not creep towards 30.
    front->steerAngle = grit::lerp(wheel.steerAngle, _horizontal * WheelAngleMax,
                                   std::clamp(WheelRotationVelocity * dt, 0.0f, 1.0f));
}

void Vehicle::turnSteeringWheel(const grit::WheelCollider& wheel, float dt) {
    // One value is shared by the wheels. Starting at 0 with a fraction of 0.1, front angles of 20
    // and 20 and rear angles of 0 and 0 take it to 2, 3.8, 3.42 and 3.078 in one step.
    SmothSteeringWheel = grit::lerp(SmothSteeringWheel, wheel.steerAngle,
                                    std::clamp(WheelRotationVelocity * dt, 0.0f, 1.0f));
}

void Vehicle::VehicleControl() {
    const float dt = engine().time().fixedDeltaTime;
    grit::Body* body = rb.get();
    if (body) {
        const Vec3 v = body->velocity();
        // Caps the speed but keeps its direction, before this step's motor torque is set.
        if (v.length() > MaxVelocity) body->setVelocity(v.normalized() * MaxVelocity);
    }
    const bool car = TypeOfVehicle == VehicleType::Car;
    for (size_t i = 0; i < WheelColliders.size(); ++i) {
        grit::WheelCollider* wheel = WheelColliders[i].get();
        if (!wheel) continue;
        if (!IsOn) {
            // Parked: held by a quarter of the brake; motor and steering left as they were.
            wheel->brakeTorque = BreakForce * 0.25f;
            continue;
        }
        // Rolling resistance fades as drive grows: a Friction of 100 brakes with 100 when
        // coasting, 25 at a drive of ±0.75 and 0 at full drive. The handbrake replaces it
        // altogether.
        wheel->brakeTorque = _break ? BreakForce : Friction - std::fabs(Friction * _vertical);
        if (car) {
            if (i < 2) steerCar(*wheel, dt);
            // Released throttle keeps the last torque, against the friction brake.
            if (_vertical != 0) wheel->motorTorque = _vertical * TorqueForce;
        } else {
            steerMotorcycleFront(*wheel, dt);
            // Written even at 0, so a motorcycle's motor stops as soon as the throttle is
            // released.
            wheel->motorTorque = TorqueForce * _vertical;
        }
        if (SteeringWheel) turnSteeringWheel(*wheel, dt);
    }
    // The model takes the angle chased through every wheel in turn (so it turns less than the
    // front wheels).
    if (grit::SceneObject* model = SteeringWheel.get(); model && IsOn) {
        const Vec3 e = model->localRotation().eulerAngles();
        model->setLocalRotation(Quat::euler(e.x, SmothSteeringWheel, e.z));
    }
    if (AirControl && IsOn && body) {
        const grit::SceneObject& self = object();
        // Yaw gets a quarter of the pitch torque: with InAirForce 2 and full input, 50 against
        // 200.
        body->addTorque(self.up() * (_horizontal * 100 * InAirForce * 0.25f));
        body->addTorque(self.right() * (_vertical * 100 * InAirForce));
    }
}

float Vehicle::suspensionTravel(const grit::WheelCollider& wheel) {
    grit::WheelContact contact;
    if (!wheel.groundHit(contact)) return 1;
    if (!(wheel.suspensionDistance > 0)) {
        if (!warnedNoTravel_)
            grit::log::warning("Vehicle '" + object().path() + "': wheel '" +
                               wheel.object().name() +
                               "' has no suspension distance; the anti-roll bar is skipped");
        warnedNoTravel_ = true;
        return -1;
    }
    const Vec3 local = wheel.object().inverseTransformPoint(contact.point);
    return (-local.y - wheel.radius) / wheel.suspensionDistance;
}

void Vehicle::AntiOverturned() {
    if (WheelColliders.size() < 2) return;
    grit::WheelCollider* w1 = WheelColliders[1].get();
    grit::WheelCollider* w0 = WheelColliders[0].get();
    grit::Body* body = rb.get();
    if (!w0 || !w1 || !body) return;
    const float travel1 = suspensionTravel(*w1);
    const float travel0 = suspensionTravel(*w0);
    if (travel1 < 0 || travel0 < 0) return;
    // The more extended side is pushed down and the other up, against the roll. Travels of 0.8 and
    // 0.3 with AntiRoll 5000 give 2500. A wheel off the ground counts as 1 in the difference but
    // receives no push itself.
    const float force = (travel1 - travel0) * AntiRoll;
    if (w1->grounded())
        body->addForceAtPosition(w1->object().up() * -force, w1->object().position());
    if (w0->grounded())
        body->addForceAtPosition(w0->object().up() * force, w0->object().position());
}

void Vehicle::ControllMotorcycle() {
    if (!IsOn) return;
    const float dt = engine().time().fixedDeltaTime;
    grit::Body* body = rb.get();
    grit::SceneObject& self = object();
    // Zero for a vehicle at rest or without a body, so steering on the spot does not lean it.
    const float s = body && body->velocity().length() > 0.00001f ? 1.0f : 0.0f;

    if (!ControllRotation) {
        RotZ = 0;
    } else {
        // Coasting, or throttle without steering, returns the lean to 0 at rate 6. With
        // MotocycleAngleMax 30 and steering 0.5 the target is −15 under throttle and −7.5 in
        // reverse, which is also approached more slowly.
        float target = 0, rate = 6;
        if (_vertical > 0 && _horizontal != 0) {
            target = -s * _horizontal * MotocycleAngleMax;
            rate = 8;
        } else if (_vertical < 0) {
            target = -0.5f * s * _horizontal * MotocycleAngleMax;
            rate = 3;
        }
        // deltaAngle takes the short way round, and the clamp keeps a long step from overshooting
        // the target.
        RotZ += grit::deltaAngle(RotZ, target) * std::clamp(rate * dt, 0.0f, 1.0f);
    }

    grit::SceneObject* lean = MotorcycleRotZ.get();
    grit::SceneObject* pivot = MotorcycleBodyPivot.get();
    if (lean) lean->setLocalRotation(Quat::euler(0, 0, RotZ));
    if (pivot) {
        const Quat r = pivot->rotation();
        // hit is only meaningful while OnFloor is true; probeGround clears it in the air, where
        // the pivot instead rights itself slowly at the vehicle's position.
        if (OnFloor) {
            pivot->setRotation(
                grit::slerp(r, Quat::fromToRotation(pivot->up(), hit.normal) * r, dt * 5));
            pivot->setPosition(hit.point);
        } else {
            pivot->setRotation(
                grit::slerp(r, Quat::fromToRotation(pivot->up(), Vec3::up()) * r, dt * 0.8f));
            pivot->setPosition(self.position());
        }
        const Vec3 e = pivot->rotation().eulerAngles();
        // The pivot supplies pitch and roll only; its heading is copied from the vehicle, so the
        // ground alignment cannot steer.
        pivot->setRotation(Quat::euler(e.x, self.rotation().eulerAngles().y, e.z));
    }
    // Comes after the writes above, so the lean object's world rotation already includes the new
    // RotZ and any turn of its parents.
    if (lean) self.setRotation(grit::slerp(self.rotation(), lean->rotation(), dt * 3));

    if (body) {
        if (OnFloor) {
            body->setAngularDrag(5);
            // On the floor the third rotation axis is frozen for the physics, leaving the lean to
            // the rotation set above; in the air it is freed and the drag lowered.
            body->setFreezeRotation(false, false, true);
        } else {
            body->setAngularDrag(1);
            body->setFreezeRotation(false, false, false);
        }
    }
}

void Vehicle::onCollisionEnter(const grit::Collision&) {
    if (!IsOn || !KillPlayerWhenHitsTooHard) return;
    const grit::Body* body = rb.get();
    if (!body) return;
    // The impact has already changed the current velocity, so the speed from before the step is
    // used. Only its forward part counts: moving at 20 with the nose 60 degrees off the path gives
    // 10, which a limit of 15 lets pass, as it does sideways and backward hits.
    const Vec3 local = object().inverseTransformDirection(body->velocityBeforeStep());
    if (local.z <= VelocityToKillPLayer) return;
    if (ThirdPersonController* driver = pl.get()) {
        driver->Health = 0;
    } else if (!warnedNoDriver_) {
        warnedNoDriver_ = true;
        grit::log::warning("Vehicle '" + object().path() +
                           "': a hard crash with no player in the scene to kill");
    }
}

void Vehicle::reflect(grit::TypeBuilder<Vehicle>& t) {
    using T = Vehicle;
    // The strings repeat the member names, odd spellings included. Data that refers to a field by
    // name depends on its string, so a renamed member should keep the old one.
    t.field("TypeOfVehicle", &T::TypeOfVehicle)
        .field("SteeringWheel", &T::SteeringWheel)
        .field("MaxVelocity", &T::MaxVelocity)
        .field("TorqueForce", &T::TorqueForce)
        .field("BreakForce", &T::BreakForce)
        .field("Friction", &T::Friction)
        .field("AntiRoll", &T::AntiRoll)
        .field("WheelRotationVelocity", &T::WheelRotationVelocity)
        .field("WheelAngleMax", &T::WheelAngleMax)
        .field("SteerFalloffSpeed", &T::SteerFalloffSpeed)
        .field("MotocycleAngleMax", &T::MotocycleAngleMax)
        .field("MotorcycleBodyPivot", &T::MotorcycleBodyPivot)
        .field("MotorcycleRotZ", &T::MotorcycleRotZ)
        .field("PlayerLocation", &T::PlayerLocation)
        .field("LeftHandPositionIK", &T::LeftHandPositionIK)
        .field("RightHandPositionIK", &T::RightHandPositionIK)
        .field("LeftFootPositionIK", &T::LeftFootPositionIK)
        .field("RightFootPositionIK", &T::RightFootPositionIK)
        .field("AirControl", &T::AirControl)
        .field("InAirForce", &T::InAirForce)
        .field("WhatIsGround", &T::WhatIsGround)
        .field("CenterOfMassPosition", &T::CenterOfMassPosition)
        .field("WheelColliders", &T::WheelColliders)
        .field("Wheels", &T::Wheels)
        .field("KillPlayerWhenHitsTooHard", &T::KillPlayerWhenHitsTooHard)
        .field("VelocityToKillPLayer", &T::VelocityToKillPLayer)
        .field("rb", &T::rb)
        .field("CheckOverturned", &T::CheckOverturned)
        .field("OverturnedCheckOfsset", &T::OverturnedCheckOfsset)
        .field("OverturnedCheckScale", &T::OverturnedCheckScale)
        .field("IsOverturned", &T::IsOverturned)
        .field("IsOn", &T::IsOn)
        .field("OnFloor", &T::OnFloor)
        .field("ControllRotation", &T::ControllRotation)
        .field("GenerateOnStart", &T::GenerateOnStart)
        .field("VehicleMesh", &T::VehicleMesh)
        .field("ExternalInput", &T::ExternalInput)
        .method("GenerateMeshColliderCorrection", &T::GenerateMeshColliderCorrection);
}

}  // namespace game
