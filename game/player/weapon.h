#pragma once
// A firearm in the player's hands: fire modes, fire rate, spread that grows per shot and
// recovers over time, magazine and reserve, muzzle flash, projectiles along the camera's aim
// ray, cartridge cases, recoil with its spring-back, and reload. Also the holder of the
// hand-position transforms the weapons are gripped by.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/quat.h"

namespace game {

class CamPivotController;

/// One hand-position transform per weapon pose; their rest pose is what recoil springs back to.
class WeaponAimRotationCenter : public grit::Component {
  public:
    int WeaponPositionsLengh = 0;
    std::vector<std::string> WeaponPositionName;
    std::vector<grit::Ref<grit::SceneObject>> WeaponPositionTransform;
    std::vector<int> ID;

    void onFirstFrame() override;

    /// The hand-position transform at `index`, or null.
    grit::SceneObject* handPosition(int index) const;
    /// Rest pose of the transform at `index` (its pose before the first frame).
    bool restPose(int index, grit::Vec3& position, grit::Quat& rotation) const;

    static void reflect(grit::TypeBuilder<WeaponAimRotationCenter>& t);

  private:
    void storeRestPoses();
    std::vector<grit::Vec3> StoredLocalPositions;
    std::vector<grit::Quat> StoredLocalRotations;
    bool stored_ = false;
};

class Weapon : public grit::Component {
  public:
    enum class WeaponFireMode : int { Auto = 0, SemiAuto = 1, BoltAction = 2, Shotgun = 3 };
    enum class WeaponAimMode : int { None = 0, CameraApproach = 1, Scope = 2 };

    /// Layers the aim ray hits; copied from the player at start.
    uint32_t CrosshairHitMask = 0;
    grit::Ref<WeaponAimRotationCenter> WeaponAimPositions;
    grit::Ref<CamPivotController> MyPivotCamera;
    /// The rig's camera object.
    grit::Ref<grit::SceneObject> MyCamera;
    std::string WeaponName;
    /// Index in the player's weapons; ground copies and ammunition boxes name the weapon by it.
    int WeaponSwitchID = 0;
    /// Index of the hand-position transform in WeaponAimRotationCenter.
    int WeaponPositionID = 0;
    /// Owned by the player; locked weapons are skipped when switching.
    bool Unlocked = false;
    int BulletsPerMagazine = 10;
    /// Reserve rounds.
    int TotalBullets = 150;
    /// Rounds in the magazine.
    int BulletsAmounts = 10;
    /// Seconds between shots.
    float Fire_Rate = 0.3f;
    /// Seconds since the last shot while not ready.
    float CurrentFireRateToShoot = 0;
    /// Recovery rate of the spread.
    float Precision = 0.5f;
    float LossOfAccuracyPerShot = 1;
    /// Current spread.
    float ShotErrorProbability = 0;
    /// Templates: the projectile and the muzzle flash.
    std::string BulletTemplate;
    std::string MuzzleFlashParticleTemplate;
    /// Muzzle point.
    grit::Ref<grit::SceneObject> Shoot_Position;
    WeaponFireMode FireMode = WeaponFireMode::Auto;
    WeaponAimMode AimMode = WeaponAimMode::None;
    /// Camera spot while aiming, relative to the weapon.
    grit::Vec3 CameraAimingPosition{0, 0.1f, -0.2f};
    /// Scope overlay sprite (content path).
    std::string ScopeTexture;
    float CameraFOV = 30;
    /// Ready to fire.
    bool CanShoot = false;
    /// Fired and not ready again yet.
    bool IsShooted = false;
    /// Animate the recoil spring-back and the slide.
    bool GenerateProceduralAnimation = true;
    /// Backward kick of the hand position per shot, and its yaw kick in degrees.
    float RecoilForce = 0.1f;
    float RecoilForceRotation = 20;
    /// The slide or bolt that moves back on each shot.
    grit::Ref<grit::SceneObject> GunSlider;
    float SliderMovementOffset = 0;
    grit::Vec3 SliderStartLocalPosition;
    std::string BulletCasingTemplate;
    /// Where the left hand grips.
    grit::Ref<grit::SceneObject> IK_Position_LeftHand;
    grit::AudioClipRef ShootAudio;
    grit::AudioClipRef ReloadAudio;

    void onFirstFrame() override;
    void onFrame() override;

    void PullTrigger();
    void Shot();
    void EmitBulletCasing();
    void WeaponRecoil();
    void Reload();

    /// `base` with `noise` added per component, renormalised; `base` when nothing is left.
    static grit::Quat noisyRotation(grit::Quat base, grit::Quat noise);

    /// The hand-position transform this weapon is held by, or null.
    grit::SceneObject* handPosition() const;
    /// Where the aim ray of the last shot started, and its direction (tests, debug lines).
    grit::Vec3 lastAimOrigin() const { return lastAimOrigin_; }
    grit::Vec3 lastAimDirection() const { return lastAimDirection_; }

    static void reflect(grit::TypeBuilder<Weapon>& t);

  private:
    /// A shot's flash looks from the aimed camera as big as from this far over the shoulder.
    static constexpr float kShoulderViewFlashDistance = 2.5f;
    void sizeFlashForTheView(grit::SceneObject& flash) const;
    void findScene();
    grit::Quat cameraRotation() const;
    /// Creates one projectile at the muzzle; `hit` false leaves its aim point unset.
    void spawnProjectile(grit::Quat rotation, bool hit, grit::Vec3 point, grit::Vec3 normal);
    void aimMuzzleAt(grit::Vec3 point, grit::Quat fallback);

    grit::Vec3 lastAimOrigin_;
    grit::Vec3 lastAimDirection_;
    bool found_ = false;
    bool warnedNoSlide_ = false;
    bool warnedNoProjectile_ = false;
};

}  // namespace game
