// The controller's body IK: hands on the weapon or on the wheel, the look-at where the camera
// looks, the switches it throws on foot placement, and root motion.
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/physics/body.h"
#include "engine/render/components.h"
#include "game/common/hand_grip.h"
#include "game/player/orra_foot_placement.h"
#include "game/player/third_person_controller.h"
#include "game/vehicles/vehicle.h"

namespace game {

using grit::IkGoal;
using grit::Vec3;

namespace {
// How far ahead of the chest the head and chest look: far, so they turn with the view.
constexpr float kLookAheadArmed = 200;
constexpr float kLookAheadDriving = 50;
}  // namespace

void ThirdPersonController::footPlacementSwitches() {
    OrraFootPlacement* feet = FootPlacerIK.get();
    if (!feet) return;
    if (!IsGrounded || IsJumping || IsDriving || IsDead || IsRolling) {
        feet->BlockBodyPositioning = true;
        feet->EnableDynamicBodyPlacing = false;
        if (!IsRolling) feet->SmoothIKTransition = false;
    } else {
        feet->SmoothIKTransition = true;
        feet->EnableDynamicBodyPlacing = !IsCrouched;
    }
}

void ThirdPersonController::onIkPass(int layer) {
    if (layer != 0 || DisableAllMove || IsDead) return;
    grit::Animator* a = anim.get();
    if (!a) return;
    const grit::SceneObject* cam = MyCamera ? &MyCamera->object() : nullptr;
    const Vec3 look = cam ? cam->forward() : object().forward();
    const grit::SceneObject* spine = HumanoidSpine.get();
    const Vec3 chest = spine ? spine->position() : object().position() + object().up() * 1.4f;

    const Weapon* w = WeaponInUse.get();
    if (w && !IsRolling && !IsDriving) {
        if (const grit::SceneObject* right = IKPositionRightHand.get())
            gripHand(*a, IkGoal::RightHand, *right, WeightIK);
        if (const grit::SceneObject* left = IKPositionLeftHand.get(); left && w->IK_Position_LeftHand)
            gripHand(*a, IkGoal::LeftHand, *left, WeightIK);
        a->setLookAtWeight(WeightIK, WeightIK * 0.5f, WeightIK);
        a->setLookAtPosition(chest + look * kLookAheadArmed);
    }
    if (IsDriving) {
        // Hands on the wheel and feet on the pedals, whatever is held; set after foot placement,
        // so the pedals win over the ground.
        if (const Vehicle* v = VehicleInArea.get()) {
            auto hold = [&](IkGoal g, const grit::Ref<grit::SceneObject>& target) {
                if (const grit::SceneObject* t = target.get()) gripHand(*a, g, *t, 1);
            };
            hold(IkGoal::RightHand, v->RightHandPositionIK);
            hold(IkGoal::LeftHand, v->LeftHandPositionIK);
            hold(IkGoal::RightFoot, v->RightFootPositionIK);
            hold(IkGoal::LeftFoot, v->LeftFootPositionIK);
        }
        a->setLookAtWeight(0.9f, 0, 0.8f);
        a->setLookAtPosition(chest + look * kLookAheadDriving);
    }
}

void ThirdPersonController::onRootMotion() {
    grit::Animator* a = anim.get();
    if (!a || !RootMotion || !IsGrounded || IsJumping || IsArmed || IsDriving) return;
    a->updateMode = grit::AnimatorUpdateMode::Physics;
    const float step = engine().time().fixedDeltaTime;
    const Vec3 d = a->deltaPosition();
    RootMotionDeltaPosition = d * step;
    grit::SceneObject& self = object();
    if (grit::Body* b = rb.get())
        b->setVelocity(d * (step * 10000 * RootMotionSpeed) + self.up() * b->velocity().y);
    if (RootMotionRotation) self.rotateLocal({0, a->deltaRotation().y * 160, 0});
}

}  // namespace game
