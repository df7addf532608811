/*
 * Turns a trigger pull into a shot and lets the weapon settle afterwards. PullTrigger checks
 * readiness and hands over to Shot, which casts a ray from the camera, aims the muzzle at what it
 * hit, spawns the projectile and flash, takes one round and schedules WeaponRecoil. Between shots
 * onFrame runs the fire-rate timer, shrinks the spread and draws hand and slide back to rest. The
 * hand's rest pose comes from WeaponAimRotationCenter, which must have stored it before recoil
 * moves anything.
 */
#include "game/player/weapon.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/object_pools.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "game/combat/bullet.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"

namespace game {

using grit::Quat;
using grit::Vec3;

namespace {

// A target further off than this counts as a miss, so its projectile leaves without a final point.
constexpr float kAimRayLength = 500;
// All the pellets leave on one round of the magazine, because Shot subtracts a round once, after
// the loop.
constexpr int kShotgunPellets = 6;

// Noise added per component can leave a quaternion of any length, or none at all.
Quat renormalised(Quat q, Quat fallback) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written as a negation so that a NaN length, which fails the comparison, also ends in the
    // fallback; the finite test catches an overflow to infinity.
    if (!(len > 1e-5f) || !std::isfinite(len)) return fallback;
    return Quat(q.x / len, q.y / len, q.z / len, q.w / len);
}

}  // namespace

// ---- WeaponAimRotationCenter ----

void WeaponAimRotationCenter::onFirstFrame() {
    storeRestPoses();
}

// The poses are read just once, since a second read after a shot could take a kicked hand for its
// rest.
void WeaponAimRotationCenter::storeRestPoses() {
    if (stored_) return;
    stored_ = true;
    StoredLocalPositions.clear();
    StoredLocalRotations.clear();
    for (const auto& t : WeaponPositionTransform) {
        const grit::SceneObject* o = t.get();
        // An empty slot still adds an entry, which keeps both lists index for index with
        // WeaponPositionTransform.
        StoredLocalPositions.push_back(o ? o->localPosition() : Vec3{});
        StoredLocalRotations.push_back(o ? o->localRotation() : Quat{});
    }
}

grit::SceneObject* WeaponAimRotationCenter::handPosition(int index) const {
    if (index < 0 || index >= static_cast<int>(WeaponPositionTransform.size())) return nullptr;
    return WeaponPositionTransform[index].get();
}

// Returns false and leaves both outputs untouched until storeRestPoses has run, or for an index
// outside the stored list; onFrame then leaves the hand where it is.
bool WeaponAimRotationCenter::restPose(int index, Vec3& position, Quat& rotation) const {
    if (!stored_ || index < 0 || index >= static_cast<int>(StoredLocalPositions.size()))
        return false;
    position = StoredLocalPositions[index];
    rotation = StoredLocalRotations[index];
    return true;
}

void WeaponAimRotationCenter::reflect(grit::TypeBuilder<WeaponAimRotationCenter>& t) {
    using T = WeaponAimRotationCenter;
    t.field("WeaponPositionsLengh", &T::WeaponPositionsLengh)
        .field("WeaponPositionName", &T::WeaponPositionName)
        .field("WeaponPositionTransform", &T::WeaponPositionTransform)
        .field("ID", &T::ID);
}

// ---- Weapon ----

void Weapon::onFirstFrame() {
    findScene();
}

// Runs once, from whichever of onFirstFrame, onFrame or Shot comes first, so even a weapon fired
// early has its camera. The slide must still be at rest here, since its position becomes the one
// Shot and onFrame work from.
void Weapon::findScene() {
    if (found_) return;
    found_ = true;
    grit::Engine& e = engine();
    MyPivotCamera = e.findFirst<CamPivotController>(true);
    if (CamPivotController* rig = MyPivotCamera.get())
        if (grit::render::Camera* cam = rig->mCamera.get()) MyCamera = &cam->object();
    // The rig's camera wins; without one a MyCamera set beforehand is kept, and the first camera
    // found is the last resort.
    if (!MyCamera)
        if (grit::render::Camera* cam = e.findFirst<grit::render::Camera>())
            MyCamera = &cam->object();
    WeaponAimPositions = e.findFirst<WeaponAimRotationCenter>(true);
    if (const ThirdPersonController* player = e.findFirst<ThirdPersonController>(true))
        CrosshairHitMask = player->CrosshairHitMask;
    if (const grit::SceneObject* slide = GunSlider.get())
        SliderStartLocalPosition = slide->localPosition();
    // Starting with a full timer makes a loaded weapon ready in its first onFrame instead of one
    // Fire_Rate later.
    CurrentFireRateToShoot = Fire_Rate;
}

// Base (0, 0, 0, 1) with noise (0.75, 0, 0, 0) has length 1.25 and becomes (0.6, 0, 0, 0.8).
Quat Weapon::noisyRotation(Quat base, Quat noise) {
    return renormalised(
        Quat(base.x + noise.x, base.y + noise.y, base.z + noise.z, base.w + noise.w), base);
}

grit::SceneObject* Weapon::handPosition() const {
    const WeaponAimRotationCenter* c = WeaponAimPositions.get();
    return c ? c->handPosition(WeaponPositionID) : nullptr;
}

void Weapon::sizeFlashForTheView(grit::SceneObject& flash) const {
    // Pooled flashes come back with the last shot's size: every shot sets its own.
    float k = 1;
    const CamPivotController* rig = MyPivotCamera.get();
    const grit::SceneObject* cam = MyCamera.get();
    if (rig && cam && rig->Aiming && AimMode != WeaponAimMode::None) {
        // The aimed camera sits just behind the gun with a narrow view, where a flash made for
        // the view over the shoulder would fill the screen: it is drawn as big as it looks
        // from there (its sparks scale with it).
        const float near = grit::distance(cam->position(), flash.position());
        // The factor is pi/360, which turns degrees into half the angle in radians; the clamps
        // keep tan away from zero and from its pole at 90 degrees. A CameraFOV of 30 against a
        // start view of 60 gives 0.268 / 0.577, about 0.46.
        const float zoom =
            std::tan(std::clamp(CameraFOV, 1.0f, 179.0f) * 0.00872665f) /
            std::tan(std::clamp(rig->startFieldOfView(), 1.0f, 179.0f) * 0.00872665f);
        // With that zoom and a camera 0.5 from the flash, k is 0.5 / 2.5 * 0.46, about 0.09. The
        // distance share is capped at 1, so standing further off does not enlarge the flash.
        k = std::clamp(near / kShoulderViewFlashDistance, 0.05f, 1.0f) * zoom;
    }
    flash.setLocalScale(grit::Vec3::one() * k);
}

Quat Weapon::cameraRotation() const {
    if (const grit::SceneObject* cam = MyCamera.get()) return cam->rotation();
    if (const grit::SceneObject* muzzle = Shoot_Position.get()) return muzzle->rotation();
    return object().rotation();
}

void Weapon::onFrame() {
    if (!found_) findScene();
    const float dt = engine().time().deltaTime;

    // Readiness.
    if (!CanShoot) {
        // With Fire_Rate 0.3 and frames of 0.125 s the timer reads 0.125, 0.25, 0.375, so the
        // third frame after a shot makes the weapon ready.
        CurrentFireRateToShoot += dt;
        if (CurrentFireRateToShoot >= Fire_Rate) {
            CurrentFireRateToShoot = 0;
            CanShoot = true;
            IsShooted = false;
        }
    }
    // Comes after the timer so that an empty magazine overrides a ready state reached in this same
    // frame. The timer is held at zero, so a whole Fire_Rate passes after a reload.
    if (BulletsAmounts == 0) {
        CanShoot = false;
        CurrentFireRateToShoot = 0;
    }

    // Spread recovery.
    ShotErrorProbability = grit::lerp(ShotErrorProbability, 0.0f, grit::clamp01(Precision * dt));

    // Spring-back of the hands and of the slide.
    if (!GenerateProceduralAnimation) return;
    // Each frame closes a share of the gap: at dt 0.02 that is 0.4, so a hand kicked back by 0.1
    // stands at 0.06 after one frame and 0.036 after two.
    if (grit::SceneObject* hand = handPosition()) {
        Vec3 restPos;
        Quat restRot;
        if (WeaponAimPositions->restPose(WeaponPositionID, restPos, restRot)) {
            hand->setLocalPosition(
                grit::lerp(hand->localPosition(), restPos, grit::clamp01(20 * dt)));
            hand->setLocalRotation(grit::lerp(hand->localRotation(), restRot, 20 * dt));
        }
    }
    // The slide returns at a steady speed, but stays back once the last round is fired; a bolt is
    // not moved here at all.
    if (grit::SceneObject* slide = GunSlider.get())
        if (BulletsAmounts > 0 && FireMode != WeaponFireMode::BoltAction)
            slide->setLocalPosition(
                grit::moveTowards(slide->localPosition(), SliderStartLocalPosition, 0.35f * dt));
}

// The fire rate is enforced here: Shot itself tests only the magazine, so calling it directly
// bypasses CanShoot.
void Weapon::PullTrigger() {
    if (!CanShoot || BulletsAmounts <= 0) return;
    Shot();
    IsShooted = true;
}

// The aim ray starts near the camera, not at the muzzle, so the muzzle has to be turned towards
// the hit point for a projectile with its rotation to head there.
void Weapon::aimMuzzleAt(Vec3 point, Quat fallback) {
    grit::SceneObject* muzzle = Shoot_Position.get();
    if (!muzzle) return;
    const Vec3 to = point - muzzle->position();
    // A hit point on the muzzle itself gives no direction to look along.
    muzzle->setRotation(to.lengthSquared() > 1e-10f ? Quat::lookRotation(to, Vec3::up())
                                                    : fallback);
}

void Weapon::spawnProjectile(Quat rotation, bool hit, Vec3 point, Vec3 normal) {
    if (BulletTemplate.empty()) return;
    grit::Engine& e = engine();
    const grit::SceneObject* muzzle = Shoot_Position.get();
    const Vec3 at = muzzle ? muzzle->position() : object().position();
    grit::SceneObject* projectile = grit::spawnPooled(e, BulletTemplate, at, rotation);
    if (!projectile) return;
    if (Bullet* b = projectile->getComponent<Bullet>()) {
        // Both fields are written on a miss too, so a pooled projectile cannot keep the values of
        // an earlier shot.
        b->FinalPoint = hit ? point : Vec3{};
        b->DestroyBulletRotation = hit ? normal : Vec3{};
    } else if (!warnedNoProjectile_) {
        warnedNoProjectile_ = true;
        grit::log::warning("Weapon '" + object().name() + "': its bullet template '" +
                           BulletTemplate + "' has no Bullet component");
    }
    grit::despawnPooled(*projectile, 10);
}

void Weapon::Shot() {
    // An empty magazine never fires, whatever the readiness flag still says.
    if (BulletsAmounts <= 0) return;
    if (!found_) findScene();
    grit::Engine& e = engine();
    grit::Random& random = e.random();
    grit::PhysicsWorld* world = e.system<grit::PhysicsWorld>();
    const Quat camRot = cameraRotation();
    const Vec3 camForward = camRot * Vec3::forward();
    const grit::SceneObject* cam = MyCamera.get();
    const CamPivotController* rig = MyPivotCamera.get();
    // A Distance of 4 moves the start of the ray 2 units ahead of the camera; without a rig it
    // starts at the camera itself.
    const float reach = rig ? rig->Distance * 0.5f : 0;
    // Start beside the character rather than behind it.
    const Vec3 origin = (cam ? cam->position() : object().position()) + camForward * reach;
    const float L = LossOfAccuracyPerShot;

    // Records the ray for lastAimOrigin and lastAimDirection even on a miss; after a shotgun blast
    // the last pellet's ray remains. Without a physics world the result is a miss.
    auto aim = [&](Vec3 direction, grit::RaycastHit& hit) {
        // Noise that cancels camForward would leave nothing to normalise. The finite test is
        // needed as well, because a NaN length is not less than the limit.
        if (direction.lengthSquared() < 1e-10f || !std::isfinite(direction.lengthSquared()))
            direction = camForward;
        lastAimOrigin_ = origin;
        lastAimDirection_ = direction.normalized();
        return world &&
               world->raycast(origin, lastAimDirection_, kAimRayLength, hit, CrosshairHitMask);
    };

    if (FireMode == WeaponFireMode::Shotgun) {
        for (int i = 0; i < kShotgunPellets; ++i) {
            const Vec3 dir =
                camForward + Vec3{random.range(-L, L), random.range(-L, L), random.range(-L, L)};
            // One blast adds 30 * L in total, yet this branch scatters by L alone, so the pattern
            // does not widen from shot to shot.
            ShotErrorProbability += L * 5;
            grit::RaycastHit hit;
            if (aim(dir, hit)) {
                aimMuzzleAt(hit.point, camRot);
                const grit::SceneObject* muzzle = Shoot_Position.get();
                spawnProjectile(muzzle ? muzzle->rotation() : camRot, true, hit.point, hit.normal);
            } else {
                // A missed pellet gets fresh noise on the camera's rotation; the muzzle may still
                // point at an earlier pellet's hit.
                const Quat noise(random.range(-L, L), random.range(-L, L), random.range(-L, L),
                                 random.range(-L, L));
                spawnProjectile(noisyRotation(camRot, noise), false, {}, {});
            }
        }
    } else {
        // Read before this shot adds its own L: from a settled weapon with L 0.02 the first ray
        // runs dead centre and the next strays by up to 0.01 per axis, less what onFrame has
        // recovered.
        const float spread = ShotErrorProbability * 0.5f;
        const Vec3 dir =
            camForward + Vec3{random.range(-spread, spread), random.range(-spread, spread),
                              random.range(-spread, spread)};
        grit::RaycastHit hit;
        const bool didHit = aim(dir, hit);
        if (didHit)
            aimMuzzleAt(hit.point, camRot);
        else if (grit::SceneObject* muzzle = Shoot_Position.get())
            muzzle->setRotation(camRot);
        ShotErrorProbability += L;
        const grit::SceneObject* muzzle = Shoot_Position.get();
        // Takes the rotation the muzzle was given just above, so aiming has to come before
        // spawning. On a miss the hit point and normal are ignored.
        spawnProjectile(muzzle ? muzzle->rotation() : camRot, didHit, hit.point, hit.normal);
        // The bolt's own animation throws the case of a bolt-action shot.
        if (FireMode == WeaponFireMode::Auto || FireMode == WeaponFireMode::SemiAuto)
            EmitBulletCasing();
    }

    IsShooted = true;
    if (grit::SceneObject* muzzle = Shoot_Position.get()) {
        // Aiming may have left the muzzle turned towards a hit; it goes back to the camera's
        // rotation before the flash copies it.
        muzzle->setRotation(camRot);
        if (!MuzzleFlashParticleTemplate.empty())
            if (grit::SceneObject* flash =
                    grit::spawnPooled(e, MuzzleFlashParticleTemplate, muzzle->position(),
                                      muzzle->rotation(), &object())) {
                sizeFlashForTheView(*flash);
                grit::despawnPooled(*flash, 2);
            }
    }
    BulletsAmounts -= 1;
    // The timer restarts together with the cleared flag, so onFrame counts a whole interval before
    // the next pull works.
    CurrentFireRateToShoot = 0;
    CanShoot = false;
    grit::log::debug(WeaponName + " fired, " + std::to_string(BulletsAmounts) +
                     " left in the magazine");

    if (GenerateProceduralAnimation) {
        // Measured from the stored rest position, not the current one, so quick shots do not push
        // the slide further and further back.
        if (grit::SceneObject* slide = GunSlider.get())
            slide->setLocalPosition(SliderStartLocalPosition - slide->localRotation() *
                                                                   Vec3::forward() *
                                                                   SliderMovementOffset);
        // The method is passed by name, the same text that reflect registers, so a rename has to
        // change both.
        callLater("WeaponRecoil", 0.06);
    }
    if (!ShootAudio.path.empty())
        if (grit::AudioSource* source = object().getComponent<grit::AudioSource>()) {
            source->pitch = random.range(0.9f, 1.1f);
            source->playOneShot(ShootAudio);
        }
}

void Weapon::EmitBulletCasing() {
    if (BulletCasingTemplate.empty()) return;
    const grit::SceneObject* slide = GunSlider.get();
    if (!slide) {
        if (!warnedNoSlide_) {
            warnedNoSlide_ = true;
            grit::log::warning("Weapon '" + object().name() +
                               "' has a cartridge case but no slide to throw it from");
        }
        return;
    }
    if (grit::SceneObject* c = grit::spawnPooled(engine(), BulletCasingTemplate, slide->position(),
                                                 object().rotation()))
        grit::despawnPooled(*c, 5);
}

// Kicks the hand from its current pose along its own axes, so quick shots add up until onFrame has
// drawn it back. That spring-back needs GenerateProceduralAnimation, the same flag under which
// Shot schedules this call.
void Weapon::WeaponRecoil() {
    if (grit::SceneObject* hand = handPosition()) {
        hand->setLocalPosition(hand->localPosition() +
                               hand->localRotation() * Vec3{0, 0, -RecoilForce});
        hand->rotateLocal({0, -RecoilForceRotation, 0});
    }
    if (CamPivotController* rig = MyPivotCamera.get()) rig->Shake(RecoilForce * 20);
}

// With 10 rounds per magazine, 3 left and 25 in reserve, the result is 10 loaded and 15 in
// reserve. Readiness is not set here: after an empty magazine onFrame starts the timer again.
void Weapon::Reload() {
    if (BulletsAmounts < BulletsPerMagazine) {
        // A full magazine comes out of the reserve; what was left in the old one is not returned.
        if (TotalBullets >= BulletsPerMagazine) {
            BulletsAmounts = BulletsPerMagazine;
            TotalBullets -= BulletsPerMagazine;
        } else {
            BulletsAmounts = TotalBullets;
            TotalBullets = 0;
        }
    }
    if (!ReloadAudio.path.empty())
        if (grit::AudioSource* source = object().getComponent<grit::AudioSource>())
            source->playOneShot(ReloadAudio);
}

void Weapon::reflect(grit::TypeBuilder<Weapon>& t) {
    using T = Weapon;
    // Some of these values do not survive the start: findScene replaces the rig, the hand-position
    // holder and the fire-rate timer, and also the hit mask and the slide's rest position when it
    // finds a player and a slide.
    t.field("CrosshairHitMask", &T::CrosshairHitMask)
        .field("WeaponAimPositions", &T::WeaponAimPositions)
        .field("MyPivotCamera", &T::MyPivotCamera)
        .field("MyCamera", &T::MyCamera)
        .field("WeaponName", &T::WeaponName)
        .field("WeaponSwitchID", &T::WeaponSwitchID)
        .field("WeaponPositionID", &T::WeaponPositionID)
        .field("Unlocked", &T::Unlocked)
        .field("BulletsPerMagazine", &T::BulletsPerMagazine)
        .field("TotalBullets", &T::TotalBullets)
        .field("BulletsAmounts", &T::BulletsAmounts)
        .field("Fire_Rate", &T::Fire_Rate)
        .field("CurrentFireRateToShoot", &T::CurrentFireRateToShoot)
        .field("Precision", &T::Precision)
        .field("LossOfAccuracyPerShot", &T::LossOfAccuracyPerShot)
        .field("ShotErrorProbability", &T::ShotErrorProbability)
        .field("BulletTemplate", &T::BulletTemplate)
        .field("MuzzleFlashParticleTemplate", &T::MuzzleFlashParticleTemplate)
        .field("Shoot_Position", &T::Shoot_Position)
        .field("FireMode", &T::FireMode)
        .field("AimMode", &T::AimMode)
        .field("CameraAimingPosition", &T::CameraAimingPosition)
        .field("ScopeTexture", &T::ScopeTexture)
        .field("CameraFOV", &T::CameraFOV)
        .field("CanShoot", &T::CanShoot)
        .field("IsShooted", &T::IsShooted)
        .field("GenerateProceduralAnimation", &T::GenerateProceduralAnimation)
        .field("RecoilForce", &T::RecoilForce)
        .field("RecoilForceRotation", &T::RecoilForceRotation)
        .field("GunSlider", &T::GunSlider)
        .field("SliderMovementOffset", &T::SliderMovementOffset)
        .field("SliderStartLocalPosition", &T::SliderStartLocalPosition)
        .field("BulletCasingTemplate", &T::BulletCasingTemplate)
        .field("IK_Position_LeftHand", &T::IK_Position_LeftHand)
        .field("ShootAudio", &T::ShootAudio)
        .field("ReloadAudio", &T::ReloadAudio)
        .method("PullTrigger", &T::PullTrigger)
        .method("Shot", &T::Shot)
        .method("EmitBulletCasing", &T::EmitBulletCasing)
        .method("WeaponRecoil", &T::WeaponRecoil)
        .method("Reload", &T::Reload);
}

}  // namespace game
