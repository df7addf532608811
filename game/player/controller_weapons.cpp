// The controller's side of weapons and melee: switching, trigger pulls, reloads, weapon
// bookkeeping, the weapon pivot and hand grip, and the three punch strikes.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/object_pools.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/input/orra_input.h"
#include "game/player/third_person_controller.h"

namespace game {

using grit::Quat;
using grit::Vec3;
using B = OrraInput::Buttons;
using FireMode = Weapon::WeaponFireMode;

// Prepares the carried weapons: each starts hidden with its own colliders off, so a gun in the
// hand neither pushes things nor acts as a contact. SwitchWeapons later shows the chosen one.
// Empty slots are counted and reported in one warning.
void ThirdPersonController::setupWeapons() {
    if (grit::SceneObject* pivot = PivotWeapons.get())
        WeaponPositions = pivot->getComponent<WeaponAimRotationCenter>();
    int missing = 0;
    for (const auto& ref : Weapons) {
        Weapon* w = ref.get();
        if (!w) {
            ++missing;
            continue;
        }
        grit::SceneObject& o = w->object();
        o.setLayer(0);
        std::vector<grit::Collider*> colliders;
        o.getComponents(colliders);
        for (grit::Collider* c : colliders)
            c->setEnabled(false);
        o.setActive(false);
    }
    if (missing > 0)
        grit::log::warning("Player '" + object().name() + "': " + std::to_string(missing) +
                           " weapon slot(s) hold no weapon and are never selected");
}

// Starts a punch only on the ground with bare hands, as the same button fires when armed. This
// only sets the state and the animation trigger; the hit test is in punchStrike.
void ThirdPersonController::punchCommand() {
    if (!EnabledPunchAttacks || !OrraInput::GetButtonDown(B::ShotButton) || IsRolling ||
        IsDriving || IsArmed || WeaponInUse)
        return;
    if (!IsGrounded) return;
    currenttimetodisable_isattacking = 0;
    IsAttacking = true;
    if (grit::Animator* a = anim.get()) a->setTrigger("punch");
    IsCrouched = false;
}

void ThirdPersonController::pullTrigger() {
    Weapon* w = WeaponInUse.get();
    if (!w) return;
    w->PullTrigger();
    // IsShooted is read after the pull, so the bolt animation depends on the state the pull left
    // behind.
    if (w->FireMode == FireMode::BoltAction && w->IsShooted)
        if (grit::Animator* a = anim.get()) a->setTrigger("pullbolt");
}

void ThirdPersonController::weaponCommands() {
    Weapon* w = WeaponInUse.get();
    if (!IsArmed || !w) return;
    grit::Animator* a = anim.get();
    if (OrraInput::GetButtonDown(B::AmingButton)) IsAiming = !IsAiming;
    CanShoot = w->CanShoot;
    // SwitchWeapons drops WeightIK to 0.4 and weaponIkTargets raises it again, which blocks fire
    // until the hands have nearly closed on the new weapon. At steps of 1/60 s it takes 8 calls to
    // pass 0.7.
    const bool free = !IsRolling && !IsDriving && WeightIK > 0.7f;
    if (OrraInput::GetButton(B::ShotButton) && free && CanShoot) pullTrigger();
    // A new press of a semi-automatic fires at once once 0.12 s have passed since the last shot.
    if (w->FireMode == FireMode::SemiAuto && OrraInput::GetButtonDown(B::ShotButton) && free &&
        w->BulletsAmounts > 0 && w->IsShooted && w->CurrentFireRateToShoot > 0.12f)
        w->Shot();
    // Comes after the toggle above, so an aim press made while rolling, driving or reloading is
    // cancelled in the same call.
    if (IsRolling || IsDead || IsDriving || IsReloading ||
        w->AimMode == Weapon::WeaponAimMode::None)
        IsAiming = false;
    const bool canReload = w->TotalBullets > 0 && !IsReloading;
    if (OrraInput::GetButtonDown(B::ReloadButton) && w->BulletsAmounts < w->BulletsPerMagazine &&
        canReload) {
        // Only the animation starts here. The weapon is refilled when reload() is called, and
        // IsReloading blocks weapon switches until then.
        if (a) a->setTrigger("reload");
        IsReloading = true;
    }
    // Keeping the fire button held on an empty magazine reloads by itself, provided there are
    // bullets in reserve.
    if (OrraInput::GetButton(B::ShotButton) && w->BulletsAmounts == 0 && canReload) {
        if (a) a->setTrigger("reload");
        IsReloading = true;
    }
}

void ThirdPersonController::weaponSwitchCommands() {
    if (IsDriving) return;
    float scroll = 0;
    if (grit::input::InputSystem* in = engine().system<grit::input::InputSystem>())
        scroll = in->state().axis("Mouse ScrollWheel");
    const int count = static_cast<int>(Weapons.size());
    // The wheel starts no forward switch from the last slot and no backward one from bare hands.
    // The buttons have no such limit: with three weapons, next from slot 2 leads to bare hands.
    if (scroll >= 0.05f && WeaponID < count - 1) {
        SwitchWeapons(SwitchDirection::Forward);
        InverseKinematics = true;
    }
    if (scroll <= -0.05f && WeaponID >= 0) SwitchWeapons(SwitchDirection::Backward);
    if (OrraInput::GetButtonDown(B::NextWeaponButton)) SwitchWeapons(SwitchDirection::Forward);
    if (OrraInput::GetButtonDown(B::PreviousWeaponButton)) SwitchWeapons(SwitchDirection::Backward);
}

void ThirdPersonController::weaponBookkeeping() {
    Weapon* w = WeaponInUse.get();
    if (IsArmed && w && w->BulletsAmounts == 0) {
        Shot = false;
        CanShoot = false;
    }
    // WeaponID is the source of truth and -1 means bare hands; IsArmed is derived from it again on
    // each call.
    IsArmed = WeaponID != -1;
    WeaponID = std::clamp(WeaponID, -1, static_cast<int>(Weapons.size()));
    // The armed layer picks its aiming pose by the kind of gun.
    if (grit::Animator* a = anim.get(); a && w && a->isReady() && a->hasParameter("weaponkind")) {
        // Used when the fire mode matches none of the cases, giving the same pose as automatic
        // weapons.
        int kind = 1;
        switch (w->FireMode) {
            case FireMode::SemiAuto:
                kind = 0;
                break;
            case FireMode::Auto:
                kind = 1;
                break;
            case FireMode::Shotgun:
                kind = 2;
                break;
            case FireMode::BoltAction:
                kind = 3;
                break;
        }
        a->setInt("weaponkind", kind);
    }
}

// The weapons follow the chest and aim where the camera looks; the hands grip the weapon's
// hand position, fading in after a switch so a new weapon fires only once it is held.
void ThirdPersonController::weaponIkTargets(float dt) {
    grit::SceneObject& self = object();
    const grit::SceneObject* camObj = MyCamera ? &MyCamera->object() : nullptr;
    if (grit::SceneObject* pivot = PivotWeapons.get(); pivot && IsArmed && !IsRolling) {
        if (const grit::SceneObject* spine = HumanoidSpine.get())
            pivot->setPosition(spine->position());
        const Vec3 own = pivot->rotation().eulerAngles();
        const Vec3 body = self.rotation().eulerAngles();
        // Heading restarts from the body on each call while pitch and roll carry on from the last
        // one. The blend towards the camera is 15 * dt, so 0.25 at 1/60 s, and a full snap from
        // 1/15 s upwards.
        Quat r = Quat::euler({own.x, body.y, own.z});
        if (camObj) r = grit::slerp(r, camObj->rotation(), grit::clamp01(15 * dt));
        pivot->setRotation(r);
    }
    // Copied after the pivot has turned, so the targets match the weapon's present place. onIkPass
    // then pulls the hands to them with WeightIK.
    if (Weapon* w = WeaponInUse.get()) {
        if (grit::SceneObject* hand = w->handPosition())
            if (grit::SceneObject* target = IKPositionRightHand.get())
                target->setPositionAndRotation(hand->position(), hand->rotation());
        if (grit::SceneObject* grip = w->IK_Position_LeftHand.get())
            if (grit::SceneObject* target = IKPositionLeftHand.get())
                target->setPositionAndRotation(grip->position(), grip->rotation());
    }
    // Each call covers a share of the remaining distance, faster in than out. The clamp stops a
    // long step from overshooting the goal.
    if (InverseKinematics)
        WeightIK += (1 - WeightIK) * grit::clamp01(5 * dt);
    else
        WeightIK += (0 - WeightIK) * grit::clamp01(3 * dt);
}

// Moves WeaponID one step, shows that slot and hides the rest. Valid results are -1 for bare hands
// or the index of an unlocked weapon. Nothing is switched during a reload, though aiming still
// ends.
void ThirdPersonController::SwitchWeapons(SwitchDirection Direction) {
    IsAiming = false;
    if (IsReloading) return;
    if (grit::SceneObject* pivot = PivotWeapons.get()) {
        const Vec3 e = pivot->localRotation().eulerAngles();
        // Tips the weapon by 30 degrees; weaponIkTargets then swings it back towards the view,
        // which reads as raising the new weapon.
        pivot->setLocalRotation(Quat::euler({e.x + 30, 0, 0}));
    }
    WeightIK = 0.4f;
    const int count = static_cast<int>(Weapons.size());
    auto visit = [&](int i) {
        Weapon* w = Weapons[i].get();
        if (i != WeaponID) {
            if (w) w->object().setActive(false);
        } else if (w && w->Unlocked) {
            w->object().setActive(true);
            WeaponInUse = w;
        } else {
            // Locked (or empty) slots are skipped.
            WeaponInUse = nullptr;
            // The nested call moves on one slot, so the recursion ends at an unlocked weapon or
            // beyond the ends of the list. The outer loop then continues with the new WeaponID.
            // With slot 1 locked, going forward from 0 selects 2 inside, and the outer loop
            // reaches 2 and sets WeaponInUse again.
            SwitchWeapons(Direction);
            if (Direction == SwitchDirection::Forward) WeaponInUse = nullptr;
        }
    };
    if (Direction == SwitchDirection::Backward) {
        WeaponID -= 1;
        for (int i = count - 1; i >= 0; --i)
            visit(i);
    } else {
        WeaponID += 1;
        for (int i = 0; i < count; ++i)
            visit(i);
    }
    // IsArmed still describes the state before this switch; weaponBookkeeping refreshes it later.
    if (IsArmed) {
        IsAttacking = false;
        currenttimetodisable_isattacking = 0;
    }
    // Both ends of the list lead to bare hands. Stepping back from -1 gives -2, which becomes
    // count here and -1 just below.
    if (WeaponID == -2) WeaponID = count;
    if (WeaponID == count) {
        WeaponID = -1;
        WeaponInUse = nullptr;
        IsArmed = false;
    }
    InverseKinematics = WeaponID != -1;
    if (WeaponID == -1) WeaponInUse = nullptr;
    Shot = false;
}

void ThirdPersonController::_NextWeapon() {
    SwitchWeapons(SwitchDirection::Forward);
}
void ThirdPersonController::_PreviousWeapon() {
    SwitchWeapons(SwitchDirection::Backward);
}

// Selects a slot directly by standing one before it and switching forward. With four slots, index
// 2 sets WeaponID to 1 and the switch lands on 2. A locked, empty or out-of-range index sets it to
// 3, and the switch runs past the end to bare hands.
void ThirdPersonController::takeWeapon(int index) {
    setup();
    const int count = static_cast<int>(Weapons.size());
    const Weapon* w =
        index >= 0 && index < count ? Weapons[static_cast<size_t>(index)].get() : nullptr;
    // A forward switch from the slot before selects this one when it is unlocked.
    WeaponID = w && w->Unlocked ? index - 1 : count - 1;
    // SwitchWeapons refuses to move during a reload, which would leave WeaponID one slot away from
    // the wanted one.
    IsReloading = false;
    SwitchWeapons(SwitchDirection::Forward);
}

// The flag makes a late call harmless: once takeWeapon has cancelled the reload, no bullets are
// moved.
void ThirdPersonController::reload() {
    if (!IsReloading) return;
    if (Weapon* w = WeaponInUse.get()) w->Reload();
    IsReloading = false;
}

void ThirdPersonController::bulletcasing() {
    if (Weapon* w = WeaponInUse.get(); w && !w->BulletCasingTemplate.empty()) w->EmitBulletCasing();
}

void ThirdPersonController::WeaponRecoil() {
    Weapon* w = WeaponInUse.get();
    if (!w) return;
    if (grit::SceneObject* hand = w->handPosition()) {
        // The hand is pushed back along its own forward axis, so the kick follows the aim. The
        // offset adds to the current position, and weaponIkTargets carries it on to the gripping
        // hand.
        hand->setLocalPosition(hand->localPosition() +
                               hand->localRotation() * Vec3{0, 0, -w->RecoilForce});
        hand->rotateLocal({0, -w->RecoilForceRotation, 0});
    }
    if (CamPivotController* rig = MyPivotCamera.get(); rig && rig->CameraShakeWhenShooting)
        rig->rotX += rig->CameraShakeSensibility * -20 * w->RecoilForce;
}

// Tests a short ray along the body's facing and plays the effect and camera kick on a hit. It does
// not change the health of what it hits.
void ThirdPersonController::punchStrike(const char* logLine, grit::HumanoidBone bone, float kick) {
    IsAttacking = true;
    currenttimetodisable_isattacking = 0;
    grit::log::info(logLine);
    grit::SceneObject& self = object();
    const grit::SceneObject* b = nullptr;
    if (grit::Animator* a = anim.get()) b = a->bone(bone);
    // A rig without the bone punches from shoulder height.
    const Vec3 from = b ? b->position() : self.position() + self.up() * 1.3f;
    const Quat rot = b ? b->rotation() : self.rotation();
    const Vec3 fwd = self.forward();
    grit::PhysicsWorld* world = physics();
    grit::RaycastHit hit;
    // The ray starts 0.5 behind the arm and is 0.95 long, so it reaches 0.45 ahead of it. Starting
    // behind lets it meet a surface that the arm has already entered.
    if (!world || !world->raycast(from - fwd * 0.5f, fwd, 0.95f, hit, WhatIsGround)) return;
    grit::log::debug("The punch hit '" + hit.object->name() + "'");
    grit::Engine& e = engine();
    if (!PunchCollisionParticle.empty())
        if (grit::SceneObject* fx = grit::spawnPooled(e, PunchCollisionParticle, hit.point, rot))
            grit::despawnPooled(*fx, 1);
    if (CamPivotController* rig = MyPivotCamera.get(); rig && rig->CameraShakeWhenShooting)
        rig->rotX += rig->CameraShakeSensibility * kick;
}

void ThirdPersonController::uppunch() {
    punchStrike("Attacked with a punch up", grit::HumanoidBone::LeftLowerArm, 4);
}
void ThirdPersonController::Rpunch() {
    punchStrike("Attacked with a right punch", grit::HumanoidBone::RightLowerArm, 3);
}
void ThirdPersonController::Lpunch() {
    punchStrike("Attacked with a left punch", grit::HumanoidBone::LeftLowerArm, 2);
}

}  // namespace game
