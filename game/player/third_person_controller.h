#pragma once
// The player character: reads its commands from the input facade, keeps its state flags and
// health, drives the animation parameters, and moves its body (locomotion in the fixed step,
// turning and footsteps every frame). Death at zero health is final.
#include <string>
#include <vector>

#include "engine/anim/humanoid.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_types.h"
#include "game/player/weapon.h"

namespace grit {
class Animator;
class AudioSource;
class Body;
class CapsuleCollider;
class PhysicsWorld;
namespace render {
class Camera;
}
}  // namespace grit

namespace game {

class CamPivotController;
class GameManagerAndUI;
class Vehicle;

class ThirdPersonController : public grit::Component {
  public:
    /// Footstep clips for the ground objects of one tag.
    struct FootstepAudios {
        std::string SurfaceTag;
        std::vector<grit::AudioClipRef> AudioClips;
        static void reflect(grit::StructFields<FootstepAudios>& s) {
            s.field("SurfaceTag", &FootstepAudios::SurfaceTag)
                .field("AudioClips", &FootstepAudios::AudioClips);
        }
    };
    enum class SwitchDirection : int { Forward = 0, Backward = 1 };

    grit::Ref<grit::Animator> anim;
    /// Ground speed at speed factor 1.
    float Speed = 3;
    /// How fast the body turns towards the movement direction.
    float RotationSpeed = 3;
    float JumpForce = 2.5f;
    /// Steering while airborne.
    float AirInfluenceControll = 0.5f;
    /// Unarmed movement follows the body's facing (which turns towards the input), so paths curve.
    bool CurvedMovement = true;
    /// Lean into turns.
    bool BodyInclination = true;
    /// Drive the grounded, unarmed character by the animation's own displacement.
    bool RootMotion = false;
    float RootMotionSpeed = 1;
    bool RootMotionRotation = true;
    grit::Vec3 RootMotionDeltaPosition;
    /// Hidden child whose forward axis is the desired movement direction.
    grit::Ref<grit::SceneObject> DirectionTransform;
    bool RagdollWhenDie = false;
    bool SlowmotionWhenDie = false;
    /// Layers that count as ground, walls and punch targets.
    uint32_t WhatIsGround = 0;
    /// Half width (x and z) of the ground box.
    float GroundCheckRadious = 0.1f;
    /// Height of the ground box's centre above the character's origin.
    float GroundCheckHeighOfsset = 0;
    /// Half height of the ground box.
    float GroundCheckSize = 1;
    bool EnableStepCorrection = true;
    /// Start height of the step probe.
    float FootstepHeight = 0.55f;
    /// Forward offset of the step probe, and the height the step lift aims above the step.
    float ForwardStepOffset = 0.3f;
    /// The step probe is shorter than FootstepHeight by this much.
    float StepHeight = 0.05f;
    /// Footstep interval at speed factor 1.
    float MaxFootstepTime = 0.45f;
    std::vector<FootstepAudios> FootstepAudioClips;
    /// The shot button punches while unarmed.
    bool EnabledPunchAttacks = false;
    /// Template spawned where a punch lands.
    std::string PunchCollisionParticle;
    /// Layers the weapons' aim ray can hit.
    uint32_t CrosshairHitMask = 0;
    grit::Ref<grit::SceneObject> PivotWeapons;
    /// Found on PivotWeapons at start.
    grit::Ref<WeaponAimRotationCenter> WeaponPositions;
    /// The weapons held, in switching order; index = WeaponID.
    std::vector<grit::Ref<Weapon>> Weapons;
    /// The weapon in the hands, or none.
    grit::Ref<Weapon> WeaponInUse;
    /// Index into the weapons; -1 = unarmed.
    int WeaponID = -1;
    grit::Ref<grit::SceneObject> IKPositionRightHand;
    grit::Ref<grit::SceneObject> IKPositionLeftHand;
    /// The upper-chest bone (the chest without one); the camera follows it.
    grit::Ref<grit::SceneObject> HumanoidSpine;
    /// The vehicle whose entry area the character stands in, or is driving.
    grit::Ref<Vehicle> VehicleInArea;
    /// Hit points; attackers subtract from it directly; at or below 0 the character dies.
    float Health = 100;

    bool IsDead = false, DisableAllMove = false, CanMove = false, IsMoving = false,
         IsRunning = false, IsCrouched = false, IsJumping = false, IsGrounded = true,
         IsAttacking = false, IsArmed = false, IsAiming = false, ToPickupWeapon = false,
         IsRolling = false, IsDriving = false, ToEnterVehicle = false, Shot = false,
         CanShoot = false, IsReloading = false, WallInFront = false, InverseKinematics = true,
         IsSliding = false;

    /// Capsule height while crouched (the standing height comes from the collider).
    float CrouchedColliderHeight = 1.2f;

    /// Last step probe hit (empty, point at the origin, when nothing was hit).
    grit::RaycastHit Step_Hit;

    void onFirstFrame() override;
    void onFrame() override;
    void onFixedStep() override;
    // Contacts: vehicle areas, ground weapons, dead and ragdoll zones (controller_driving.cpp).
    void onTriggerEnter(grit::Collider& other) override;
    void onTriggerStay(grit::Collider& other) override;
    void onTriggerExit(grit::Collider& other) override;
    void onCollisionEnter(const grit::Collision& c) override;

    // Called by scripts, delayed calls and clip events, by name.
    void DisableLocomotion();
    void DisableLocomotionForTime(float time);
    void EnableMove();
    void nomove();
    void move();
    void roll();
    void rollout();
    void noik();
    void ik();
    void reload();
    void bulletcasing();
    void uppunch();
    void Rpunch();
    void Lpunch();
    void _disablejump();
    void _disableroll();

    /// Next unlocked weapon (bare hands after the last), or the previous one.
    void SwitchWeapons(SwitchDirection Direction);
    void _NextWeapon();
    void _PreviousWeapon();
    /// Puts weapon `index` in the hands at once (bare hands for -1, or for a locked or empty
    /// slot); the mission's loadout starts with it.
    void takeWeapon(int index);

    // Read-only views of private state (HUD, tests).
    float velocityMultiplier() const { return VelocityMultiplier; }
    float groundAngle() const { return GroundAngle; }
    float bodyRotation() const { return BodyRotation; }
    bool adjustingHeight() const { return AdjustHeight; }
    float horizontalInput() const { return HorizontalX; }
    float verticalInput() const { return VerticalY; }
    /// Hand IK weight; shots need it above 0.7.
    float weightIK() const { return WeightIK; }
    void setWeightIK(float w) { WeightIK = w; }

    static void reflect(grit::TypeBuilder<ThirdPersonController>& t);

  private:
    void setup();
    void deadStep();
    void inputStep();
    void rotationStep(float dt);
    void footstepStep(float dt);
    void movementStep(float dt);
    void slopeSlide(float dt);
    void stepCorrection(float dt);
    void applyCrouchShape();
    grit::PhysicsWorld* physics() const;
    grit::Vec3 directionForward() const;
    void setLayer1Weight(float w);
    // Weapons and melee (controller_weapons.cpp).
    void setupWeapons();
    void punchCommand();
    void weaponCommands();
    void weaponSwitchCommands();
    void weaponBookkeeping();
    void weaponIkTargets(float dt);
    void pullTrigger();
    void punchStrike(const char* logLine, grit::HumanoidBone bone, float kick);
    void WeaponRecoil();
    // Contacts and driving (controller_driving.cpp).
    void deadlyContact(const grit::SceneObject& other);
    void drivingStep();
    void pickUpWeapon();
    void stepOutOfVehicle();

    grit::Ref<GameManagerAndUI> Game;
    grit::Ref<grit::Body> rb;
    grit::Ref<grit::render::Camera> MyCamera;
    grit::Ref<CamPivotController> MyPivotCamera;
    grit::Ref<grit::AudioSource> AudioS;
    grit::Ref<grit::CapsuleCollider> capsule_;
    float standingHeight_ = 0;
    grit::Vec3 standingCenter_;
    bool shapeCrouched_ = false;
    bool setupDone_ = false;
    bool dieFired_ = false;

    float VelocityMultiplier = 0;
    float VerticalY = 0;
    float HorizontalX = 0;
    float BodyRotation = 0;
    grit::Vec3 DesiredDirection;
    grit::Quat DesiredCameraRotation;
    float currentFootstepTime = 0;
    float currenttimetodisable_isattacking = 0;
    float IsArmedWeight = 0;
    float WeightIK = 0;
    float SlidingVelocity = 0;
    float GroundAngle = 0;
    bool AdjustHeight = false;
    /// The ground weapon the character stands at (set in trigger stay, taken in the frame).
    grit::Ref<Weapon> groundWeapon_;
    bool warnedPickup_ = false;
};

}  // namespace game
