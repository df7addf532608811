// The player's ragdoll: its states, the switch between animation and physics, the get-up from
// back or belly and the blend of the bones back into the animation.
#include "game/player/advanced_ragdoll_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/math/math.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/ragdoll/ragdoll.h"
#include "game/player/third_person_controller.h"
#include "game/vehicles/vehicle.h"

namespace game {

using grit::Quat;
using grit::Vec3;
using State = AdvancedRagdollController::RagdollState;

namespace {
// Hips slower than this count as at rest.
constexpr float kStillSpeed = 0.01f;

// Walks depth first and puts each object before its children, so AllBones begins with the
// controller's own object.
void collectBelow(grit::SceneObject& o, std::vector<grit::Ref<grit::SceneObject>>& out) {
    out.push_back(&o);
    for (grit::SceneObject* c : o.children())
        collectBelow(*c, out);
}
}  // namespace

void AdvancedRagdollController::onFirstFrame() {
    setup();
}

// Runs once, from onFirstFrame or from the first onFrame, whichever comes earlier. setupDone_ is
// set before the checks, so a missing animator or player is not tried again: ready_ then stays
// false and onFrame returns early.
void AdvancedRagdollController::setup() {
    if (setupDone_) return;
    setupDone_ = true;
    grit::SceneObject& self = object();
    player = self.getComponent<ThirdPersonController>();
    anim_ = self.getComponent<grit::Animator>();
    rb_ = self.getComponent<grit::Body>();
    ragdoll_ = self.getComponent<grit::Ragdoll>();
    grit::Animator* a = anim_.get();
    if (!a || !player) return;
    // Built before the hips' body and the child bodies are looked up, so that bodies it may add
    // are found as well.
    if (grit::Ragdoll* r = ragdoll_.get()) r->build();
    Hips = a->bone(grit::HumanoidBone::Hips);
    // Remembered because the Ragdolled state detaches the hips, and WaitStablePosition needs this
    // parent to hang them back.
    HipsParent = Hips ? Hips->parent() : nullptr;
    HipsRigidbody = Hips ? Hips->getComponent<grit::Body>() : nullptr;
    Head = a->bone(grit::HumanoidBone::Head);
    AllBones.clear();
    collectBelow(self, AllBones);
    RagdollBones.clear();
    std::vector<grit::Body*> bodies;
    self.getComponentsInChildren(bodies, true);
    for (grit::Body* b : bodies)
        RagdollBones.push_back(b);
    // The skeleton's bones hold the stored pose; props carried on them keep their own.
    bones.clear();
    // Humanoid bones that the model lacks are skipped, so the list can be shorter than
    // kHumanoidBoneCount.
    for (int i = 0; i < grit::kHumanoidBoneCount; ++i)
        if (grit::SceneObject* bone = a->bone(static_cast<grit::HumanoidBone>(i)))
            bones.emplace_back(*bone);
    ready_ = true;
    // Puts the character into the animated setup from the start: animator on, bones not simulated,
    // its own body dynamic.
    SetActiveRagdoll(false, false);
}

// Switches between animation and physics. The character's own body is the opposite of its bones:
// kinematic while they are simulated, dynamic while they are animated. That is why the loops over
// RagdollBones leave it out. Inertia passes the character's present velocity on to the bones.
void AdvancedRagdollController::SetActiveRagdoll(bool Enabled, bool Inertia) {
    grit::Body* own = rb_.get();
    // Read before the own body is made kinematic further down, so that the bones get the speed the
    // character really had.
    const Vec3 velocity = own && Inertia ? own->velocity() : Vec3{};
    // The bones' bodies: physical exactly while enabled (the ragdoll switches the animator).
    if (grit::Ragdoll* r = ragdoll_.get())
        r->setSimulated(Enabled, velocity);
    else
        for (const auto& ref : RagdollBones)
            if (grit::Body* b = ref.get(); b && b != own) b->setKinematic(!Enabled);
    RagdollEnabled = Enabled;
    if (grit::Animator* a = anim_.get()) a->setEnabled(!Enabled);
    if (Inertia)
        for (const auto& ref : RagdollBones)
            if (grit::Body* b = ref.get(); b && b != own) {
                // Each bone gets the same velocity and no spin, so the body sets off in one piece:
                // a character moving at 4 forward becomes a ragdoll whose bones all move at 4
                // forward.
                b->setVelocity(velocity);
                b->setAngularVelocity({});
                b->setAngularDrag(RagdollDrag);
            }
    if (Enabled) {
        if (ThirdPersonController* p = player.get()) {
            p->DisableLocomotion();
            p->IsDriving = false;
            if (Vehicle* v = p->VehicleInArea.get()) v->IsOn = false;
        }
        // While the ragdoll runs, onFrame places this object at the hips, so physics must not move
        // it too.
        if (own) own->setKinematic(true);
    } else if (own) {
        own->setKinematic(false);
    }
    if (own) own->setContinuousCollision(true);
    if (grit::Collider* c = object().getComponent<grit::Collider>()) c->setEnabled(true);
}

// Someone on their back rises facing their feet, someone on their belly facing their head, hence
// the reversal. With the head at z 0 and the hips at z 0.5 the result is (0, 0, 1) on the back and
// (0, 0, -1) on the belly.
Vec3 AdvancedRagdollController::BodyDirection() const {
    const grit::SceneObject* hips = Hips.get();
    const grit::SceneObject* head = Head.get();
    if (!hips || !head) return {};
    Vec3 d = hips->position() - head->position();
    // Dropping the height keeps the character upright when it is turned along this direction.
    d.y = 0;
    d = d.normalized();
    return GetUpFromBelly ? d * -1.0f : d;
}

void AdvancedRagdollController::SetTransformRotationToBodyDirection() {
    grit::SceneObject& self = object();
    grit::SceneObject* hips = Hips.get();
    const Vec3 dir = BodyDirection();
    // Zero means that a bone is missing or that the body is too upright to show a heading, so the
    // old rotation stays.
    if (dir.lengthSquared() == 0) return;
    // The hips keep their pose in the world whether or not they hang below the character.
    const bool hipsBelow = hips && hips->isChildOf(self);
    const Vec3 hipsPosition = hips ? hips->position() : Vec3{};
    const Quat hipsRotation = hips ? hips->rotation() : Quat{};
    self.setRotation(Quat::lookRotation(dir, Vec3::up()));
    if (hipsBelow) hips->setPositionAndRotation(hipsPosition, hipsRotation);
}

// Runs the state machine. Ragdolled leads to WaitStablePosition through a delayed call, that state
// lasts a single frame and leads to BlendToAnim, and onLateFrame returns to Animated once the
// blend has run out.
void AdvancedRagdollController::onFrame() {
    if (!setupDone_) setup();
    if (!ready_) return;
    if (RagdollWhenPressKeyG)
        if (const grit::input::Input* in = grit::input::inputOf(engine());
            in && in->keyDown(grit::input::Key::G))
            State = State::Ragdolled;
    grit::Animator* a = anim_.get();
    grit::SceneObject& self = object();
    grit::SceneObject* hips = Hips.get();
    switch (State) {
        case State::Animated:
            // The animator is still off here when State was set back to Animated without a get-up,
            // so animation, body and movement are restored together.
            if (a && !a->enabled()) {
                a->setEnabled(true);
                RagdollEnabled = false;
                SetActiveRagdoll(false, false);
                if (ThirdPersonController* p = player.get(); p && p->DisableAllMove)
                    p->DisableAllMove = false;
            }
            break;
        case State::Ragdolled: {
            // RagdollEnabled is still false on the first frame of this state only, so the switch
            // to physics happens once per fall.
            if (!RagdollEnabled) {
                SetActiveRagdoll(true, true);
                // Once detached, the hips are not dragged along when the character's object is
                // moved to them below.
                if (hips) hips->setParent(nullptr, true);
            }
            const grit::Body* hb = HipsRigidbody.get();
            // Without a hips body the speed is 0, which counts as at rest, so the get-up still
            // comes.
            const float speed = hb ? hb->velocity().length() : 0.0f;
            // This test holds on many frames in a row; the pending check keeps each of them from
            // queueing another call.
            if (speed < kStillSpeed && !isCallPending("SetWaitStablePositionInvoked"))
                callLater("SetWaitStablePositionInvoked", TimeToGetUp);
            if (hips && !hips->parent()) SetTransformRotationToBodyDirection();
            if (hips) self.setPosition(hips->position());
            break;
        }
        case State::WaitStablePosition:
            if (hips && HipsParent) hips->setParent(HipsParent.get(), true);
            for (BoneTransformInfo& b : bones)
                if (grit::SceneObject* t = b.Transform.get()) {
                    // Local poses are relative to the parent, so the hips have to be back under
                    // theirs first. They are also read before GetUp turns the animator on and it
                    // starts writing the bones.
                    b.StoredPosition = t->localPosition();
                    b.StoredRotation = t->localRotation();
                }
            GetUp();
            State = State::BlendToAnim;
            break;
        case State::BlendToAnim:
            break;
    }
    // The hips' front faces the ground when the body lies on its belly.
    if (hips)
        if (grit::PhysicsWorld* w = engine().system<grit::PhysicsWorld>())
            GetUpFromBelly = w->raycast(hips->position(), hips->forward(), 0.5f,
                                        w->settings().mask({"Default", "Terrain", "Walls"}));
}

void AdvancedRagdollController::SetWaitStablePositionInvoked() {
    State = State::WaitStablePosition;
}

void AdvancedRagdollController::GetUp() {
    SetTransformRotationToBodyDirection();
    SetActiveRagdoll(false, false);
    BlendAmount = 1;
    // When called from onFrame, this uses the belly test of the frame before, because the ray is
    // cast after the switch.
    if (grit::Animator* a = anim_.get())
        a->play(GetUpFromBelly ? "Get Up From Belly" : "Get Up From Back", 0, 0);
}

// Mixes the stored ragdoll pose over the pose the bones have now. At weight 1 the stored pose
// shows alone, so the get-up starts without a jump; at 0 the animation shows alone.
void AdvancedRagdollController::onLateFrame() {
    if (State != State::BlendToAnim) return;
    for (const BoneTransformInfo& b : bones)
        if (grit::SceneObject* t = b.Transform.get()) {
            t->setLocalPosition(grit::slerp(t->localPosition(), b.StoredPosition, BlendAmount));
            t->setLocalRotation(grit::slerp(t->localRotation(), b.StoredRotation, BlendAmount));
        }
    // With BlendSpeed 2 the weight goes from 1 to 0 in half a second; a frame of 0.02 seconds
    // takes off 0.04.
    BlendAmount = std::max(0.0f, BlendAmount - BlendSpeed * engine().time().deltaTime);
    if (BlendAmount <= 0) {
        BlendAmount = 0;
        State = State::Animated;
        // Standing again, the player moves again: the animator is already back on here, so the
        // Animated state's own release would never come.
        if (ThirdPersonController* p = player.get(); p && !p->IsDead) p->DisableAllMove = false;
    }
}

void AdvancedRagdollController::reflect(grit::TypeBuilder<AdvancedRagdollController>& t) {
    using T = AdvancedRagdollController;
    // The delayed call in onFrame names SetWaitStablePositionInvoked by string, so that string and
    // the name registered here must stay the same.
    t.field("player", &T::player)
        .field("RagdollEnabled", &T::RagdollEnabled)
        .field("State", &T::State)
        .field("GetUpFromBelly", &T::GetUpFromBelly)
        .field("AllBones", &T::AllBones)
        .field("RagdollBones", &T::RagdollBones)
        .field("Hips", &T::Hips)
        .field("HipsParent", &T::HipsParent)
        .field("Head", &T::Head)
        .field("HipsRigidbody", &T::HipsRigidbody)
        .field("BlendAmount", &T::BlendAmount)
        .field("TimeToGetUp", &T::TimeToGetUp)
        .field("BlendSpeed", &T::BlendSpeed)
        .field("RagdollDrag", &T::RagdollDrag)
        .field("RagdollWhenPressKeyG", &T::RagdollWhenPressKeyG)
        .method("SetWaitStablePositionInvoked", &T::SetWaitStablePositionInvoked)
        .method("GetUp", &T::GetUp)
        .method("SetTransformRotationToBodyDirection", &T::SetTransformRotationToBodyDirection);
}

}  // namespace game
