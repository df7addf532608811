/*
 * Turns input and physics tests into the character's state flags, animator parameters and body
 * forces, frame by frame. Setup finds the components and makes the missing markers; after that
 * onFrame runs either the dead step or a chain that starts with input, so the later steps see
 * flags written in the same frame. Actions that end after a delay go through callLater, which
 * names a method by string, and reflect binds those strings to the methods.
 */
#include "game/player/third_person_controller.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/input/orra_input.h"
#include "game/player/input/virtual_controls.h"
#include "game/vehicles/vehicle.h"

namespace game {

using grit::Quat;
using grit::Vec3;
using B = OrraInput::Buttons;

namespace {

// Markers the controller makes under the character.
grit::Ref<grit::SceneObject> makeMarker(grit::SceneObject& owner, const char* name) {
    grit::SceneObject& m = owner.engine().createObject(name, &owner);
    // Starting at the owner's pose keeps a target that has not been moved yet at the character
    // instead of at the world origin.
    m.setPositionAndRotation(owner.position(), owner.rotation());
    return &m;
}

}  // namespace

grit::PhysicsWorld* ThirdPersonController::physics() const {
    return engine().system<grit::PhysicsWorld>();
}

Vec3 ThirdPersonController::directionForward() const {
    const grit::SceneObject* d = DirectionTransform.get();
    // The character's own forward stands in while the marker is missing, so the wall test has a
    // direction in either case.
    return d ? d->forward() : object().forward();
}

void ThirdPersonController::setLayer1Weight(float w) {
    grit::Animator* a = anim.get();
    // Layer 1 exists only when the count is at least 2. With no animator, or one that is not
    // ready, the call does nothing.
    if (a && a->isReady() && a->layerCount() > 1) a->setLayerWeight(1, w);
}

void ThirdPersonController::onFirstFrame() {
    setup();
}

void ThirdPersonController::setup() {
    // Both onFirstFrame and onFrame call this, and the flag lets the body run once. A second run
    // would drop the weapon in use and could record a crouched capsule as the standing one.
    if (setupDone_) return;
    setupDone_ = true;
    grit::Engine& e = engine();
    grit::SceneObject& self = object();
    Game = e.findFirst<GameManagerAndUI>();
    anim = self.getComponent<grit::Animator>();
    rb = self.getComponent<grit::Body>();
    AudioS = self.getComponent<grit::AudioSource>();
    capsule_ = self.getComponent<grit::CapsuleCollider>();
    if (grit::CapsuleCollider* c = capsule_.get()) {
        // Read before applyCrouchShape can resize the capsule, so that standing up restores
        // exactly this height and centre.
        standingHeight_ = c->height();
        standingCenter_ = c->center();
    }

    // Both fields can be set from a scene file; that value is dropped here, before setupWeapons
    // runs. A negative WeaponID means bare hands, which is also what StoneThrow tests for.
    WeaponID = -1;
    WeaponInUse = nullptr;
    MyPivotCamera = e.findFirst<CamPivotController>();
    // Movement is read relative to the view the player sees: the rig's camera when there is a
    // rig (a scene may hold other cameras before it), else the scene's first camera.
    MyCamera = e.findFirst<grit::render::Camera>();
    if (const CamPivotController* rig = MyPivotCamera.get(); rig && rig->mCamera)
        MyCamera = rig->mCamera;

    // A spine assigned in the scene wins. Otherwise the upper chest bone is used, or the chest on
    // skeletons that have no upper chest.
    if (!HumanoidSpine)
        if (grit::Animator* a = anim.get()) {
            grit::SceneObject* spine = a->bone(grit::HumanoidBone::UpperChest);
            HumanoidSpine = spine ? spine : a->bone(grit::HumanoidBone::Chest);
        }

    // Markers assigned in the scene are kept and only the empty ones are made. This comes before
    // setupWeapons so that the hand targets exist by then.
    if (!DirectionTransform) DirectionTransform = makeMarker(self, "Direction Transform");
    if (!IKPositionLeftHand) IKPositionLeftHand = makeMarker(self, "Left Hand IK Target");
    if (!IKPositionRightHand) IKPositionRightHand = makeMarker(self, "Right Hand IK Target");
    setupWeapons();
}

void ThirdPersonController::onFrame() {
    if (!setupDone_) setup();
    // When inputStep finds the character dead, the other steps of that frame still run; deadStep
    // takes over from the next frame.
    if (IsDead) {
        deadStep();
        return;
    }
    const float dt = engine().time().deltaTime;
    if (!DisableAllMove) {
        inputStep();
        rotationStep(dt);
        footstepStep(dt);
        weaponBookkeeping();
        drivingStep();
        weaponIkTargets(dt);
    }
    // Tested again instead of using an else: if one of the steps above disables movement, layer 1
    // and the hand IK drop to zero in that same frame.
    if (DisableAllMove) {
        setLayer1Weight(0);
        WeightIK = 0;
    }
}

void ThirdPersonController::deadStep() {
    // A driver who dies is put beside the vehicle, which stops taking input.
    if (IsDriving) stepOutOfVehicle();
    Health = 0;
    // This repeats every frame while dead, so a delayed call or clip event that arrives late, such
    // as move(), cannot leave a flag set for longer than a frame. The vehicle exit has to come
    // first because it depends on IsDriving, which is cleared here.
    CanMove = IsArmed = IsRolling = IsDriving = Shot = WallInFront = InverseKinematics = false;
    IsRunning = IsCrouched = IsJumping = IsGrounded = false;
    setLayer1Weight(0);
    grit::SceneObject& self = object();
    const Quat r = self.rotation();
    // Keeping only y and w leaves the turn about the vertical axis and removes any lean: (0.1,
    // 0.7, 0, 0.7) becomes about (0, 0.707, 0, 0.707).
    self.setRotation(Quat(0, r.y, 0, r.w).normalized());
    if (grit::CapsuleCollider* c = capsule_.get()) c->setTrigger(false);
    if (grit::Body* b = rb.get()) {
        b->setUseGravity(true);
        // The rotation was levelled above, so up is now vertical and only the falling speed
        // survives: a velocity of (3, -5, 1) becomes (0, -5, 0). The body drops without sliding
        // on.
        b->setVelocity(self.up() * b->velocity().y);
    }
}

void ThirdPersonController::inputStep() {
    grit::Engine& e = engine();
    grit::SceneObject& self = object();
    grit::Animator* a = anim.get();
    const float dt = e.time().deltaTime;

    // 1. Death: final, and the trigger fires once.
    if (Health <= 0 && !IsDead) {
        if (a && !dieFired_) a->setTrigger("die");
        dieFired_ = true;
        if (SlowmotionWhenDie)
            if (CamPivotController* cam = MyPivotCamera.get()) cam->DoSlowMotion(0.1f, 4);
        // The ragdoll takes over here once the character has one.
        IsDead = true;
    }

    // 2. Movement axes, and the camera's heading.
    HorizontalX = std::clamp(OrraInput::GetAxis(OrraInput::Axis::MoveHorizontal), -1.0f, 1.0f);
    VerticalY = std::clamp(OrraInput::GetAxis(OrraInput::Axis::MoveVertical), -1.0f, 1.0f);
    if (const grit::render::Camera* cam = MyCamera.get()) {
        // Only the heading is kept, so looking up or down does not tilt it. Without a camera the
        // last heading stays.
        const Quat q = cam->object().rotation();
        DesiredCameraRotation = Quat(0, q.y, 0, q.w).normalized();
    }

    // 3. Crouch: a toggle on press, held keeps it, release ends it; only standing on the ground.
    const bool crouchAllowed = IsGrounded && !IsRunning && !IsDriving;
    // IsGrounded and IsRunning still hold the previous frame's result here, because the ground
    // test and the run button come later in this method.
    if (crouchAllowed && OrraInput::GetButtonDown(B::CrouchButton)) IsCrouched = !IsCrouched;
    if (crouchAllowed && OrraInput::GetButton(B::CrouchButton)) IsCrouched = true;
    if (crouchAllowed && OrraInput::GetButtonUp(B::CrouchButton)) IsCrouched = false;
    if (a) a->setBool("crouched", IsCrouched);

    // 4. Ground test.
    grit::PhysicsWorld* world = physics();
    if (!IsDriving && world) {
        const Vec3 centre = self.position() + self.up() * GroundCheckHeighOfsset;
        const Vec3 half{GroundCheckRadious, GroundCheckSize, GroundCheckRadious};
        // Just after take-off the box still touches the ground, so IsJumping overrides the hit
        // until _disablejump clears it. While driving the test is skipped and IsGrounded keeps its
        // last value.
        IsGrounded = world->checkBox(centre, half, self.rotation(), WhatIsGround) && !IsJumping;
    }
    if (a) {
        a->setBool("isgrounded", IsGrounded);
        a->setBool("jumping", IsJumping);
    }

    // 5. Wall test, one unit above the feet along the movement direction.
    if (world &&
        world->raycast(self.position() + self.up(), directionForward(), 0.6f, WhatIsGround)) {
        WallInFront = true;
        // Eases the speed towards zero instead of cutting it. With dt 0.02 the factor is 0.1, so 1
        // becomes 0.9, then 0.81. The clamp matters on frames longer than 0.2 s, where the factor
        // would pass 1 and turn the speed negative.
        VelocityMultiplier += (0 - VelocityMultiplier) * grit::clamp01(5 * dt);
    } else {
        WallInFront = false;
    }

    // 6. Jump.
    if (OrraInput::GetButtonDown(B::JumpButton) && IsGrounded && !IsJumping && !IsRolling &&
        !IsDriving) {
        // An impulse changes velocity by its size divided by the mass, so a heavier body jumps
        // lower: JumpForce 3 gives 600, which is 7.5 m/s at 80 kg.
        if (grit::Body* b = rb.get())
            b->addForce(self.up() * (JumpForce * 200), grit::ForceMode::Impulse);
        // Cleared at once instead of waiting for the next ground test, so that pressing jump and
        // roll together gives a jump: the roll check below already sees the character off the
        // ground.
        IsGrounded = false;
        IsCrouched = false;
        IsJumping = true;
        callLater("_disablejump", 0.5);
    }

    // 7. Roll: the clip's events set and clear IsRolling; the delayed call ends it regardless.
    if (OrraInput::GetButtonDown(B::RollButton) && IsGrounded && !IsRolling) {
        if (a) a->setTrigger("roll");
        callLater("_disableroll", 1);
    }

    // 8. Run.
    const bool run = OrraInput::GetButton(B::RunButton);
    // Being read after the crouch step, the run button wins when both are held: the crouch is
    // cancelled here, and from the next frame crouchAllowed is false. The animator's "crouched"
    // value, sent earlier, catches up then.
    IsRunning = run;
    if (run) IsCrouched = false;
    if (a) a->setBool("running", run);

    // 9. Punch.
    punchCommand();

    // 10. Attack timer.
    if (IsAttacking) {
        // The timer advances only while attacking and returns to 0 when it expires, so the next
        // attack starts with its full 0.7 seconds.
        currenttimetodisable_isattacking += dt;
        if (currenttimetodisable_isattacking >= 0.7f) {
            currenttimetodisable_isattacking = 0;
            IsAttacking = false;
        }
    }

    // 11-12. Weapon commands and switching.
    weaponCommands();
    weaponSwitchCommands();

    // Comes after the jump and run steps, which may cancel a crouch, so the capsule follows the
    // frame's settled state.
    applyCrouchShape();
}

// A crouched character is shorter, so it fits behind low walls.
void ThirdPersonController::applyCrouchShape() {
    grit::CapsuleCollider* c = capsule_.get();
    // The collider is touched only when the crouch state has changed, and not at all without a
    // positive standing height to return to.
    if (!c || shapeCrouched_ == IsCrouched || standingHeight_ <= 0) return;
    shapeCrouched_ = IsCrouched;
    // The minimum stops a character that is already shorter than CrouchedColliderHeight from
    // growing when it crouches.
    const float h =
        IsCrouched ? std::min(CrouchedColliderHeight, standingHeight_) : standingHeight_;
    c->setHeight(h);
    // The centre drops by half the lost height, which keeps the bottom of the capsule on the
    // ground. From height 1.8 and centre 0.9 to height 1.2, the centre moves to 0.6 and the bottom
    // stays at 0.
    c->setCenter(standingCenter_ + Vec3{0, (h - standingHeight_) * 0.5f, 0});
}

void ThirdPersonController::DisableLocomotion() {
    // The axes and the multiplier are zeroed by hand because inputStep, which refreshes them, no
    // longer runs once DisableAllMove is set.
    HorizontalX = 0;
    VelocityMultiplier = 0;
    VerticalY = 0;
    DisableAllMove = true;
}

void ThirdPersonController::DisableLocomotionForTime(float time) {
    DisableLocomotion();
    // The string must match the name that reflect gives the method.
    callLater("EnableMove", time);
}

void ThirdPersonController::EnableMove() {
    DisableAllMove = false;
}
void ThirdPersonController::nomove() {
    // Unlike DisableLocomotion, this leaves onFrame's steps running, so input, ground and weapon
    // state stay current.
    CanMove = false;
}
void ThirdPersonController::move() {
    // Undoes both kinds of stop, the one from DisableLocomotion and the one from nomove.
    DisableAllMove = false;
    CanMove = true;
}
void ThirdPersonController::roll() {
    IsRolling = true;
    InverseKinematics = false;
}
void ThirdPersonController::rollout() {
    IsRolling = false;
    // Also lifts a nomove() made before or during the roll, although roll() itself does not touch
    // CanMove.
    CanMove = true;
    InverseKinematics = true;
}
void ThirdPersonController::noik() {
    InverseKinematics = false;
}
void ThirdPersonController::ik() {
    InverseKinematics = true;
}
void ThirdPersonController::_disablejump() {
    IsJumping = false;
}
void ThirdPersonController::_disableroll() {
    // Ends only the roll flag; CanMove and InverseKinematics are left to rollout().
    IsRolling = false;
}

void ThirdPersonController::reflect(grit::TypeBuilder<ThirdPersonController>& t) {
    using T = ThirdPersonController;
    // These strings are a contract. Field names are what scene files store, and method names are
    // what callLater and the clips' events use, so "EnableMove", "_disablejump" and "_disableroll"
    // must stay the same here and at their callLater calls.
    t.field("anim", &T::anim)
        .field("Speed", &T::Speed)
        .field("RotationSpeed", &T::RotationSpeed)
        .field("JumpForce", &T::JumpForce)
        .field("AirInfluenceControll", &T::AirInfluenceControll)
        .field("CurvedMovement", &T::CurvedMovement)
        .field("BodyInclination", &T::BodyInclination)
        .field("RootMotion", &T::RootMotion)
        .field("RootMotionSpeed", &T::RootMotionSpeed)
        .field("RootMotionRotation", &T::RootMotionRotation)
        .field("RootMotionDeltaPosition", &T::RootMotionDeltaPosition)
        .field("DirectionTransform", &T::DirectionTransform)
        .field("RagdollWhenDie", &T::RagdollWhenDie)
        .field("SlowmotionWhenDie", &T::SlowmotionWhenDie)
        .field("WhatIsGround", &T::WhatIsGround)
        .field("GroundCheckRadious", &T::GroundCheckRadious)
        .field("GroundCheckHeighOfsset", &T::GroundCheckHeighOfsset)
        .field("GroundCheckSize", &T::GroundCheckSize)
        .field("EnableStepCorrection", &T::EnableStepCorrection)
        .field("FootstepHeight", &T::FootstepHeight)
        .field("ForwardStepOffset", &T::ForwardStepOffset)
        .field("StepHeight", &T::StepHeight)
        .field("MaxFootstepTime", &T::MaxFootstepTime)
        .field("FootstepAudioClips", &T::FootstepAudioClips)
        .field("EnabledPunchAttacks", &T::EnabledPunchAttacks)
        .field("PunchCollisionParticle", &T::PunchCollisionParticle)
        .field("CrosshairHitMask", &T::CrosshairHitMask)
        .field("PivotWeapons", &T::PivotWeapons)
        .field("WeaponPositions", &T::WeaponPositions)
        .field("Weapons", &T::Weapons)
        .field("WeaponInUse", &T::WeaponInUse)
        .field("WeaponID", &T::WeaponID)
        .field("IKPositionRightHand", &T::IKPositionRightHand)
        .field("IKPositionLeftHand", &T::IKPositionLeftHand)
        .field("HumanoidSpine", &T::HumanoidSpine)
        .field("VehicleInArea", &T::VehicleInArea)
        .field("Health", &T::Health)
        .field("IsDead", &T::IsDead)
        .field("DisableAllMove", &T::DisableAllMove)
        .field("CanMove", &T::CanMove)
        .field("IsMoving", &T::IsMoving)
        .field("IsRunning", &T::IsRunning)
        .field("IsCrouched", &T::IsCrouched)
        .field("IsJumping", &T::IsJumping)
        .field("IsGrounded", &T::IsGrounded)
        .field("IsAttacking", &T::IsAttacking)
        .field("IsArmed", &T::IsArmed)
        .field("IsAiming", &T::IsAiming)
        .field("ToPickupWeapon", &T::ToPickupWeapon)
        .field("IsRolling", &T::IsRolling)
        .field("IsDriving", &T::IsDriving)
        .field("ToEnterVehicle", &T::ToEnterVehicle)
        .field("Shot", &T::Shot)
        .field("CanShoot", &T::CanShoot)
        .field("IsReloading", &T::IsReloading)
        .field("WallInFront", &T::WallInFront)
        .field("InverseKinematics", &T::InverseKinematics)
        .field("IsSliding", &T::IsSliding)
        .field("CrouchedColliderHeight", &T::CrouchedColliderHeight)
        .method("DisableLocomotion", &T::DisableLocomotion)
        .method("DisableLocomotionForTime", &T::DisableLocomotionForTime)
        .method("EnableMove", &T::EnableMove)
        .method("nomove", &T::nomove)
        .method("move", &T::move)
        .method("roll", &T::roll)
        .method("rollout", &T::rollout)
        .method("noik", &T::noik)
        .method("ik", &T::ik)
        .method("reload", &T::reload)
        .method("bulletcasing", &T::bulletcasing)
        .method("uppunch", &T::uppunch)
        .method("Rpunch", &T::Rpunch)
        .method("Lpunch", &T::Lpunch)
        .method("_disablejump", &T::_disablejump)
        .method("_disableroll", &T::_disableroll)
        .method("_NextWeapon", &T::_NextWeapon)
        .method("_PreviousWeapon", &T::_PreviousWeapon)
        .method("WeaponRecoil", &T::WeaponRecoil);
}

}  // namespace game
