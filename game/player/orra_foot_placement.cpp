// Foot placement: the feet's ground casts and smoothed targets, the body lowered to the lower
// foot, and the foot goals of layer 0's IK pass.
#include "game/player/orra_foot_placement.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"

namespace game {

using grit::Quat;
using grit::Vec3;

namespace {

// A zero normal stands for no ground. Hit points are not judged that way: ground found at the
// world's origin is ground.
bool missing(Vec3 p) {
    // Compares the squared length, so the limit is a length of 0.00001.
    return p.lengthSquared() < 1e-10f;
}

// The caller passes the rate already multiplied by the time step; the cap at 1 keeps a long frame
// from overshooting.
float approach(float from, float to, float factor) {
    return from + (to - from) * grit::clamp01(factor);
}

// Created at set-up, hidden from listings and never saved, like the controller's markers.
grit::Ref<grit::SceneObject> marker(grit::SceneObject& owner, const char* name, Vec3 at,
                                    grit::SceneObject* parent) {
    // Without a parent the marker hangs under the character and takes its rotation; with one it
    // takes the parent's, so a marker under a foot turns with that foot.
    grit::SceneObject& m = owner.engine().createObject(name, parent ? parent : &owner);
    m.setPositionAndRotation(at, parent ? parent->rotation() : owner.rotation());
    return &m;
}

// The ground's tilt from world up, scaled by `weight`: identity for a missing normal.
Quat groundTilt(Vec3 normal, float weight) {
    // The weight scales the angle, not the axis: a 30 degree slope at weight 0.5 gives a tilt of
    // 15 degrees in the slope's direction.
    if (missing(normal)) return {};
    return Quat::angleAxis(grit::angle(Vec3::up(), normal) * weight, cross(Vec3::up(), normal));
}

}  // namespace

void OrraFootPlacement::onFirstFrame() {
    setup();
}

// Reached from the first frame or from the first IK pass, whichever comes earlier; the flag makes
// the second call do nothing.
void OrraFootPlacement::setup() {
    if (setupDone_) return;
    setupDone_ = true;
    // The string is the name under which reflect registers the method, so a rename has to change
    // both.
    callLater("StartFootPlacement", 0.1);
    if (GroundLayers == 0)
        if (const grit::PhysicsWorld* w = engine().system<grit::PhysicsWorld>())
            GroundLayers = w->settings().mask({"Default"});
    grit::SceneObject& self = object();
    // The animator is found and the markers made whether or not the designer set the feet: the
    // IK pass needs both.
    anim = self.getComponent<grit::Animator>();
    grit::Animator* a = anim.get();
    // Must be read before the next two lines fill in the missing feet from the skeleton. One foot
    // set by the designer is enough to count.
    const bool designed = LeftFoot || RightFoot;
    if (!LeftFoot && a) LeftFoot = a->bone(grit::HumanoidBone::LeftFoot);
    if (!RightFoot && a) RightFoot = a->bone(grit::HumanoidBone::RightFoot);
    grit::SceneObject* left = LeftFoot.get();
    grit::SceneObject* right = RightFoot.get();
    if (!designed) {
        // The smoothed targets start at the feet, here 0.1 behind them. Left at their initial
        // values they would make the first passes glide in from somewhere unrelated to the
        // character.
        if (left) SmothedLeftFootPosition = left->position() - self.forward() * 0.1f;
        if (right) SmothedRightFootPosition = right->position() - self.forward() * 0.1f;
    } else {
        if (left) SmothedLeftFootPosition = left->position();
        if (right) SmothedRightFootPosition = right->position();
    }
    if (left) SmothedLeftFootRotation = left->rotation();
    if (right) SmothedRightFootRotation = right->rotation();
    const Vec3 at = self.position();
    // The place markers hang under the character, because footPositions moves them onto the
    // ground. They are made even without a foot bone, then at the character's position. A marker
    // that is already set is kept.
    if (!LeftFootPlaceBase)
        LeftFootPlaceBase = marker(self, "Left Foot Position", left ? left->position() : at, nullptr);
    if (!RightFootPlaceBase)
        RightFootPlaceBase =
            marker(self, "Right Foot Position", right ? right->position() : at, nullptr);
    // This one hangs under the foot itself: its forward axis shifts the ground cast and its up
    // axis gives the foot's pitch. Without a foot there is nothing to follow, so none is made.
    if (!LeftFootBase_UP && left)
        LeftFootBase_UP = marker(self, "Left Foot BASE UP", left->position(), left);
    if (!RightFootBase_UP && right)
        RightFootBase_UP = marker(self, "Right Foot BASE UP", right->position(), right);
}

// Puts the place markers back on the feet, which the animation may have moved since setup took
// their positions.
void OrraFootPlacement::StartFootPlacement() {
    Started = true;
    if (grit::SceneObject* m = LeftFootPlaceBase.get(); m && LeftFoot)
        m->setPosition(LeftFoot->position());
    if (grit::SceneObject* m = RightFootPlaceBase.get(); m && RightFoot)
        m->setPosition(RightFoot->position());
}

// Smoothing resumes from the current animated height. With the height from before the block, the
// body would first jump back to it and then ease away.
void OrraFootPlacement::DisableBlock() {
    BlockBodyPositioning = false;
    LastBodyPositionY = Animation_Y_BodyPosition;
}

// The hit is cleared first, so after a miss its normal is zero, which groundTilt and GroundAngle
// read as no ground. The cast goes down the character's own axis, and without a physics world it
// counts as a miss.
bool OrraFootPlacement::castDown(Vec3 from, float castRadius, float length,
                                 grit::RaycastHit& hit) {
    hit = {};
    grit::PhysicsWorld* world = engine().system<grit::PhysicsWorld>();
    // Three casts a frame per character: boxes (stairs, kerbs, floors) in closed form.
    return world && world->sphereCast(from, castRadius, -object().up(), length, hit, GroundLayers,
                                      {}, grit::SweepSolver::ClosedForm);
}

// footPositions runs on each pass with both feet present, even when the checks below stop the
// rest. It holds the fade of TransitionIKtoFKWeight, which could otherwise never climb back over
// 0.1.
void OrraFootPlacement::onIkPass(int layer) {
    if (layer != 0) return;
    if (!setupDone_) setup();
    grit::Animator* a = anim.get();
    if (!a || !LeftFoot || !RightFoot) return;
    const float dt = engine().time().deltaTime;
    footPositions(*a, dt);
    // Taken before bodyPlacement shifts the body, so it holds the height the animation asked for;
    // bodyPlacement and DisableBlock both rely on that.
    Animation_Y_BodyPosition = a->bodyPosition().y;
    // No ground under the right foot switches the whole pass off.
    if (TransitionIKtoFKWeight < 0.1f || GlobalWeight < 0.01f ||
        !RightHit || !EnableFootPlacement)
        return;
    // Read before bodyPlacement, which may move the character, so the foot heights and the goal
    // test below use the height the ground casts were made at.
    const float charY = object().position().y;
    // How far the sole is from the character's height, capped at 1: a foot 0.35 up with FootHeight
    // 0.1 gives 0.25. The next pass's footPositions turns it into the lift.
    AnimationLeftFootPositionY = std::min(std::fabs(charY - (LeftFoot->position().y - FootHeight)), 1.0f);
    AnimationRightFootPositionY =
        std::min(std::fabs(charY - (RightFoot->position().y - FootHeight)), 1.0f);
    bodyPlacement(*a, dt);

    const float weight = TransitionIKtoFKWeight * GlobalWeight;
    auto goal = [&](grit::IkGoal g, bool hit, const grit::RaycastHit& ground,
                    const grit::SceneObject& foot, Vec3 smoothed, Quat tilt, float rotWeight) {
        // Ground at or above the character's height plus RaycastHeight is too high for a foot,
        // which then gets no goal in this pass.
        if (!hit || ground.point.y >= charY + RaycastHeight) return;
        const Vec3 f = foot.position();
        // Only the height comes from the smoothed target. x and z stay with the animated foot, so
        // the lag of the smoothing cannot drag it sideways.
        a->setIkPosition(g, {f.x, smoothed.y, f.z});
        a->setIkPositionWeight(g, weight);
        a->setIkRotationWeight(g, rotWeight * weight);
        // The ground's tilt on top of the animated foot rotation.
        a->setIkRotation(g, tilt * a->ikRotation(g));
    };
    goal(grit::IkGoal::LeftFoot, LeftHit, LeftHitPlaceBase, *LeftFoot, SmothedLeftFootPosition,
         SmothedLeftFootRotation, LeftFootRotationWeight);
    goal(grit::IkGoal::RightFoot, RightHit, RightHitPlaceBase, *RightFoot,
         SmothedRightFootPosition, SmothedRightFootRotation, RightFootRotationWeight);
}

void OrraFootPlacement::footPositions(grit::Animator& a, float dt) {
    grit::SceneObject& self = object();
    const Vec3 up = self.up();
    const float charY = self.position().y;

    // 1. Lift from the ground: last pass's animated lift, or the clips' curves.
    if (UseDynamicFootPlacing) {
        LeftFootHeightFromGround = AnimationLeftFootPositionY * FootHeightMultiplier;
        RightFootHeightFromGround = AnimationRightFootPositionY * FootHeightMultiplier;
    } else {
        // The curve value is halved, so a curve at 1 means a lift of 0.5, and it is eased so that
        // a jump between clips does not show.
        LeftFootHeightFromGround =
            approach(LeftFootHeightFromGround, 0.5f * a.getFloat(LeftFootHeightCurveName), 20 * dt);
        RightFootHeightFromGround = approach(
            RightFootHeightFromGround, 0.5f * a.getFloat(RightFootHeightCurveName), 20 * dt);
    }

    // Mostly references to the members of one foot, so that a single loop can update both. The
    // lift is a copy, which is why the array is built only after step 1 has set it.
    struct Side {
        grit::SceneObject& foot;
        grit::SceneObject* baseUp;
        grit::SceneObject* placeBase;
        grit::RaycastHit& hit;
        bool& flag;
        float& height;
        float lift;
        Vec3& smoothed;
        Quat& smoothedRotation;
        float& rotationWeight;
        float follow;
    };
    // Both feet are dereferenced here without a check; onIkPass has already returned if one is
    // missing.
    Side sides[2] = {
        {*LeftFoot, LeftFootBase_UP.get(), LeftFootPlaceBase.get(), LeftHitPlaceBase, LeftHit,
         LeftFootHeight, LeftFootHeightFromGround, SmothedLeftFootPosition,
         SmothedLeftFootRotation, LeftFootRotationWeight, 15},
        {*RightFoot, RightFootBase_UP.get(), RightFootPlaceBase.get(), RightHitPlaceBase,
         RightHit, RightFootHeight, RightFootHeightFromGround, SmothedRightFootPosition,
         SmothedRightFootRotation, RightFootRotationWeight, 20},
    };
    for (Side& s : sides) {
        const Vec3 footPos = s.foot.position();
        // 2-3. The ground under the foot, cast from a little ahead of the ankle.
        const Vec3 ahead = s.baseUp ? s.baseUp->forward() * 0.12f : Vec3{};
        // Starting RaycastHeight above the foot finds ground that the animated foot has sunk into,
        // such as a stair. The cast then reaches RaycastMaxDistance less RaycastHeight below the
        // foot.
        s.flag = castDown(footPos + up * RaycastHeight + ahead, radius, RaycastMaxDistance, s.hit);
        // Has to come before step 5, which takes the marker's position as the ground point of this
        // pass.
        if (s.placeBase) s.placeBase->setPosition(s.flag ? s.hit.point : footPos);
        // 4. A foot pitched up or down stands a little higher or lower.
        const float pitch =
            s.baseUp ? grit::signedAngle(s.baseUp->up(), up, self.right()) : 0.0f;
        // A pitch of 50 degrees takes 0.1 off FootHeight and -50 adds 0.1; the result stays within
        // 0.2 either way.
        s.height = std::clamp(FootHeight + pitch / -500.0f, -0.2f, 0.2f);
        // 5. Smoothed target: on the ground it found, or at the character's own height when
        // that ground is too high to step on.
        if (!s.flag) {
            // No smoothing in the air: the target sits on the animated foot, so the next landing
            // eases in from where the foot really is.
            s.smoothed = footPos;
        } else {
            const bool stepable = s.hit.point.y < charY + MaxStepHeight;
            // The character's position also brings its x and z, which does no harm because the
            // foot goal uses only the target's height.
            const Vec3 base = stepable && s.placeBase ? s.placeBase->position() : self.position();
            const Vec3 n = stepable ? s.hit.normal : up;
            const float h = stepable ? s.height : FootHeight;
            // With level ground at 0.2, a foot height of 0.1 and no lift, the target height is
            // 0.3; a lift of 0.15 makes it 0.45. On a slope the foot height is measured along the
            // ground's normal.
            const Vec3 target = base + n * h + up * s.lift;
            s.smoothed = lerp(s.smoothed, target, grit::clamp01(s.follow * dt));
        }
        // 6. Ground rotation.
        const Quat tilt = groundTilt(s.hit.normal, GlobalWeight);
        if (s.placeBase) s.placeBase->setRotation(tilt);
        s.smoothedRotation = grit::lerp(s.smoothedRotation, tilt, grit::clamp01(20 * dt));
        // 7. A foot near the ground takes its tilt quickly; a lifted one lets go slowly.
        const bool low = s.lift < 0.3f;
        // At 60 frames a second a low foot closes about 13% of the gap per pass, a lifted one
        // under 2%.
        s.rotationWeight = approach(s.rotationWeight, low ? 1.0f : 0.0f, (low ? 8 : 1) * dt);
    }
    // 8. Fade in or out.
    TransitionIKtoFKWeight =
        approach(TransitionIKtoFKWeight, SmoothIKTransition ? 1.0f : 0.0f, 5 * dt);
}

// The order matters: the ground found first decides whether the character is held to it, and the
// body offset is then measured from the height that leaves.
void OrraFootPlacement::bodyPlacement(grit::Animator& a, float dt) {
    grit::SceneObject& self = object();
    const Vec3 up = self.up();
    const Vec3 pos = self.position();

    // 1. The ground under the body.
    TheresGroundBelow = castDown(pos + up * RaycastDistanceToGround, GroundCheckRadius,
                                 RaycastDistanceToGround + 0.2f, HitGroundBodyPlacement);
    GroundAngle = missing(HitGroundBodyPlacement.normal)
                      ? 0.0f
                      : grit::angle(Vec3::up(), HitGroundBodyPlacement.normal);
    // 2. Held on the ground.
    if (KeepCharacterOnGround) {
        // The clamped value is written back to the field, so a setting outside the two limits does
        // not last.
        BodyHeightPosition =
            std::clamp(BodyHeightPosition, MinBodyHeightPosition, MaxBodyPositionHeight);
        if (TheresGroundBelow) {
            // Ground at 2.0 with BodyHeightPosition 0.1 pulls the character towards 1.9. The fixed
            // step makes the share covered per pass the same at any frame rate.
            const float y = approach(pos.y, HitGroundBodyPlacement.point.y - BodyHeightPosition,
                                     Force * engine().time().fixedDeltaTime);
            self.setPosition({pos.x, y, pos.z});
        }
    }
    // 3. A block set by the controller ends half a second after ground is found again.
    if (TheresGroundBelow && BlockBodyPositioning && !isCallPending("DisableBlock"))
        callLater("DisableBlock", 0.5);

    // Read again because the hold above may just have moved the character; pos.y would be out of
    // date.
    const float charY = self.position().y;
    if (EnableDynamicBodyPlacing && !BlockBodyPositioning) {
        // 4. Down to the lower foot.
        if (!LeftHit || !RightHit ||
            LastBodyPositionY == 0) {
            // A foot without ground, or a last height still at zero, gives nothing to smooth from.
            // The animated height is stored, so the next full pass starts there.
            BodyPositionOffset = 0;
            LastBodyPositionY = Animation_Y_BodyPosition;
            NewAnimationBodyPosition = a.bodyPosition();
            return;
        }
        const float left = (LeftHitPlaceBase.point.y - charY) - 0.5f * RightFootHeightFromGround;
        const float right = (RightHitPlaceBase.point.y - charY) - 0.5f * LeftFootHeightFromGround;
        // The lower foot decides, because the other leg can bend but this one cannot stretch. With
        // no lift, ground 0.2 below the left foot and level under the right gives -0.2. The upper
        // limit of zero means the body is never raised.
        BodyPositionOffset = std::clamp(std::min(left, right), -MaxBodyCrouchHeight, 0.0f);
        NewAnimationBodyPosition = a.bodyPosition() + up * BodyPositionOffset;
        // Steeper ground moves the body faster.
        NewAnimationBodyPosition.y = approach(LastBodyPositionY, NewAnimationBodyPosition.y,
                                              (UpAndDownForce + GroundAngle / 20) * dt);
        // When the animated height is 1 or more from the last one, the body is left as animated.
        // The read-back below then takes that height as the new start, so the body does not slide
        // across the gap.
        if (!JustCalculateBodyPosition &&
            std::fabs(Animation_Y_BodyPosition - LastBodyPositionY) < 1)
            a.setBodyPosition(NewAnimationBodyPosition);
        LastBodyPositionY = a.bodyPosition().y;
    } else if (TheresGroundBelow && !BlockBodyPositioning) {
        // 5. Back to the animated height after crouching or a block.
        NewAnimationBodyPosition = a.bodyPosition() + up * BodyPositionOffset;
        // The y worked out from the offset is overwritten here, so the body eases to the plain
        // animated height. While a block is on, neither branch touches the body or
        // LastBodyPositionY.
        NewAnimationBodyPosition.y =
            approach(LastBodyPositionY, Animation_Y_BodyPosition, UpAndDownForce * dt);
        a.setBodyPosition(NewAnimationBodyPosition);
        LastBodyPositionY = NewAnimationBodyPosition.y;
    }
}

void OrraFootPlacement::reflect(grit::TypeBuilder<OrraFootPlacement>& t) {
    using T = OrraFootPlacement;
    // The two methods at the end are the ones started by name through callLater:
    // StartFootPlacement from setup and DisableBlock from bodyPlacement.
    t.field("Started", &T::Started)
        .field("BlockBodyPositioning", &T::BlockBodyPositioning)
        .field("anim", &T::anim)
        .field("RightFootPlaceBase", &T::RightFootPlaceBase)
        .field("LeftFootPlaceBase", &T::LeftFootPlaceBase)
        .field("SmothedLeftFootPosition", &T::SmothedLeftFootPosition)
        .field("SmothedRightFootPosition", &T::SmothedRightFootPosition)
        .field("SmothedLeftFootRotation", &T::SmothedLeftFootRotation)
        .field("SmothedRightFootRotation", &T::SmothedRightFootRotation)
        .field("EnableFootPlacement", &T::EnableFootPlacement)
        .field("AdvancedMode", &T::AdvancedMode)
        .field("GroundLayers", &T::GroundLayers)
        .field("LeftFoot", &T::LeftFoot)
        .field("LeftFootBase_UP", &T::LeftFootBase_UP)
        .field("RightFoot", &T::RightFoot)
        .field("RightFootBase_UP", &T::RightFootBase_UP)
        .field("RaycastMaxDistance", &T::RaycastMaxDistance)
        .field("RaycastHeight", &T::RaycastHeight)
        .field("FootHeight", &T::FootHeight)
        .field("LeftFootHeight", &T::LeftFootHeight)
        .field("RightFootHeight", &T::RightFootHeight)
        .field("MaxStepHeight", &T::MaxStepHeight)
        .field("UseDynamicFootPlacing", &T::UseDynamicFootPlacing)
        .field("LeftFootHeightCurveName", &T::LeftFootHeightCurveName)
        .field("RightFootHeightCurveName", &T::RightFootHeightCurveName)
        .field("AnimationLeftFootPositionY", &T::AnimationLeftFootPositionY)
        .field("AnimationRightFootPositionY", &T::AnimationRightFootPositionY)
        .field("SmoothIKTransition", &T::SmoothIKTransition)
        .field("FootHeightMultiplier", &T::FootHeightMultiplier)
        .field("GlobalWeight", &T::GlobalWeight)
        .field("TransitionIKtoFKWeight", &T::TransitionIKtoFKWeight)
        .field("LeftFootHeightFromGround", &T::LeftFootHeightFromGround)
        .field("RightFootHeightFromGround", &T::RightFootHeightFromGround)
        .field("LeftFootRotationWeight", &T::LeftFootRotationWeight)
        .field("RightFootRotationWeight", &T::RightFootRotationWeight)
        .field("LeftHit", &T::LeftHit)
        .field("RightHit", &T::RightHit)
        .field("radius", &T::radius)
        .field("EnableDynamicBodyPlacing", &T::EnableDynamicBodyPlacing)
        .field("UpAndDownForce", &T::UpAndDownForce)
        .field("MaxBodyCrouchHeight", &T::MaxBodyCrouchHeight)
        .field("JustCalculateBodyPosition", &T::JustCalculateBodyPosition)
        .field("KeepCharacterOnGround", &T::KeepCharacterOnGround)
        .field("RaycastDistanceToGround", &T::RaycastDistanceToGround)
        .field("BodyHeightPosition", &T::BodyHeightPosition)
        .field("Force", &T::Force)
        .field("MinBodyHeightPosition", &T::MinBodyHeightPosition)
        .field("MaxBodyPositionHeight", &T::MaxBodyPositionHeight)
        .field("TheresGroundBelow", &T::TheresGroundBelow)
        .field("GroundCheckRadius", &T::GroundCheckRadius)
        .field("LastBodyPositionY", &T::LastBodyPositionY)
        .field("NewAnimationBodyPosition", &T::NewAnimationBodyPosition)
        .field("BodyPositionOffset", &T::BodyPositionOffset)
        .field("Animation_Y_BodyPosition", &T::Animation_Y_BodyPosition)
        .field("GroundAngle", &T::GroundAngle)
        .method("StartFootPlacement", &T::StartFootPlacement)
        .method("DisableBlock", &T::DisableBlock);
}

}  // namespace game
