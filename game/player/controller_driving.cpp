// The controller's contacts and driving: vehicle entry areas, ground weapons, dead and ragdoll
// zones; getting into a vehicle, riding its seat with physics off, and getting out beside it.
#include <string>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/player/input/orra_input.h"
#include "game/player/third_person_controller.h"
#include "game/vehicles/vehicle.h"

namespace game {

using grit::Quat;
using grit::Vec3;
using B = OrraInput::Buttons;

namespace {
// How far to the left of the vehicle's origin the driver steps out.
constexpr float kCarExitOffset = 1.2f;
constexpr float kMotorcycleExitOffset = 0.5f;
}  // namespace

// Both trigger entries and solid collisions come here, so a zone kills whichever kind of collider
// it has. Only Health is set; IsDead is not touched here.
void ThirdPersonController::deadlyContact(const grit::SceneObject& other) {
    if (other.compareTag("DeadZone")) {
        Health = 0;
        grit::log::info("Killed by Dead Zone");
    }
    // The ragdoll controller takes this over once the character has one; until then the zone
    // is a plain death.
    if (other.compareTag("RagdollZone")) {
        Health = 0;
        grit::log::info("Ragdolled");
    }
}

void ThirdPersonController::onTriggerEnter(grit::Collider& other) {
    grit::SceneObject& o = other.object();
    // While driving, another vehicle's area is ignored, otherwise passing it would swap
    // VehicleInArea under the driver.
    if (o.compareTag("VehicleArea") && !IsDriving) {
        VehicleInArea = o.getComponentInParent<Vehicle>();
        ToEnterVehicle = true;
    }
    deadlyContact(o);
}

void ThirdPersonController::onTriggerStay(grit::Collider& other) {
    grit::SceneObject& o = other.object();
    if (!o.compareTag("Weapon")) return;
    ToPickupWeapon = true;
    // Only remembered here: the press is read once per frame (a step runs 0 to 8 times a frame).
    groundWeapon_ = o.getComponent<Weapon>();
    // The contact repeats on every physics step, so the flag keeps this to one line in the log.
    // pickUpWeapon shares the flag for its own warning.
    if (!groundWeapon_ && !warnedPickup_) {
        warnedPickup_ = true;
        grit::log::warning("'" + o.path() +
                           "' is tagged \"Weapon\" but holds no Weapon to pick up");
    }
}

void ThirdPersonController::onTriggerExit(grit::Collider& other) {
    grit::SceneObject& o = other.object();
    // Ignored while driving because drivingStep ends the ride as soon as VehicleInArea is empty.
    if (o.compareTag("VehicleArea") && !IsDriving) {
        VehicleInArea = nullptr;
        ToEnterVehicle = false;
    }
    if (o.compareTag("Weapon")) {
        ToPickupWeapon = false;
        // With two weapons overlapping, leaving one must not forget the other, so the reference is
        // dropped only when it belongs to the object just left.
        if (groundWeapon_ && &groundWeapon_->object() == &o) groundWeapon_ = nullptr;
    }
}

void ThirdPersonController::onCollisionEnter(const grit::Collision& c) {
    if (c.otherObject) deadlyContact(*c.otherObject);
}

void ThirdPersonController::pickUpWeapon() {
    Weapon* g = groundWeapon_.get();
    if (!ToPickupWeapon || !g || !OrraInput::GetButtonDown(B::PickupButton)) return;
    // Taken once: the object goes at the end of the frame.
    groundWeapon_ = nullptr;
    // A contact step can remember the same weapon again before its destruction takes effect, and a
    // second pass would add its bullets twice.
    if (g->object().destroyPending()) return;
    const int id = g->WeaponSwitchID;
    if (Weapons.empty()) {
        grit::log::warning(
            "The Third Person Controller does not yet have any weapons registered to the ID:" +
            std::to_string(id) +
            " don't you forget to link any existing weapons within the hand of the third person "
            "controller with this ID?");
        return;
    }
    // WeaponSwitchID is an index into Weapons. With three slots, 0 to 2 are looked up, while -1 or
    // 3 gives null and the pickup stays on the ground.
    Weapon* w = id >= 0 && id < static_cast<int>(Weapons.size()) ? Weapons[id].get() : nullptr;
    if (!w) {
        if (id < 0 && !warnedPickup_) {
            warnedPickup_ = true;
            grit::log::warning("'" + g->object().path() + "': WeaponSwitchID " +
                               std::to_string(id) + " names no weapon; it stays on the ground");
        }
        return;
    }
    // Unlocking is what lets SwitchWeapons stop at this slot; the weapon in hand does not change.
    // The bullets join the reserve, not the magazine.
    w->Unlocked = true;
    w->TotalBullets += g->BulletsAmounts;
    engine().destroy(g->object());
    ToPickupWeapon = false;
}

// Applies the current driving state first and reads the enter button last, so getting in or out
// shows its full effect on the next call.
void ThirdPersonController::drivingStep() {
    pickUpWeapon();
    grit::Animator* a = anim.get();
    grit::SceneObject& self = object();
    grit::Body* b = rb.get();
    grit::CapsuleCollider* c = capsule_.get();
    if (a) a->setBool("driving", IsDriving);

    Vehicle* vehicle = VehicleInArea.get();
    if (IsDriving && vehicle) {
        CanMove = IsCrouched = IsJumping = false;
        VelocityMultiplier = 0;
        grit::Body* vb = vehicle->rb.get();
        if (b && vb) b->setVelocity(vb->velocity());
        // Bare hands while driving; the weapons keep what they hold.
        WeaponID = -1;
        IsArmedWeight = 0;
        IsArmed = false;
        // Hide the weapon before the reference is cleared, since afterwards nothing here could
        // reach it.
        if (Weapon* w = WeaponInUse.get()) w->object().setActive(false);
        WeaponInUse = nullptr;
        if (a) {
            a->setBool("crouched", false);
            a->setBool("armed", false);
            a->setBool("isgrounded", true);
            a->setBool("running", false);
            a->setFloat("bodyrotation", 0);
        }
        setLayer1Weight(0);
        if (const grit::SceneObject* seat = vehicle->PlayerLocation.get())
            self.setPositionAndRotation(seat->position(), seat->rotation());
        // As a trigger the capsule no longer pushes against the vehicle it sits in, and without
        // gravity the body does not sink between seat updates. The branch below undoes both.
        if (c) c->setTrigger(true);
        if (b) b->setUseGravity(false);
        vehicle->IsOn = true;
    } else {
        // Runs on every call on foot, so collision and gravity come back however the ride ended.
        if (c) c->setTrigger(false);
        if (b) b->setUseGravity(true);
        if (vehicle) vehicle->IsOn = false;
    }

    if (OrraInput::GetButtonDown(B::EnterVehicleButton)) {
        if (IsDriving) {
            stepOutOfVehicle();
        } else if (vehicle) {
            IsDriving = true;
            ToEnterVehicle = false;
            IsReloading = false;
        }
    }
    // Read again rather than using the pointer from above: without a vehicle the ride ends and the
    // next call takes the on-foot branch.
    if (!VehicleInArea) IsDriving = false;
}

void ThirdPersonController::stepOutOfVehicle() {
    IsDriving = false;
    grit::SceneObject& self = object();
    const Quat r = self.rotation();
    // Keeps only the turn about the vertical axis, so the character stands upright after a tilted
    // seat. For example (0.1, 0.7, 0, 0.7) becomes about (0, 0.707, 0, 0.707), a plain 90 degree
    // heading.
    self.setRotation(Quat(0, r.y, 0, r.w).normalized());
    Vehicle* vehicle = VehicleInArea.get();
    if (!vehicle) return;
    const float side = vehicle->TypeOfVehicle == Vehicle::VehicleType::Motorcycle
                           ? kMotorcycleExitOffset
                           : kCarExitOffset;
    // Must follow the rotation above, because right() is taken from the new heading.
    self.setPosition(vehicle->object().position() - self.right() * side);
    // For a living character the next drivingStep switches the vehicle off; for a dead one it is
    // done at once.
    if (IsDead) vehicle->IsOn = false;
}

}  // namespace game
