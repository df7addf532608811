// Locomotion of the player character: speed factor, ground and air velocity, roll, slope
// slide and step climbing in the fixed step; turning, lean and footsteps every frame.
#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/math/math.h"
#include "engine/physics/physics_world.h"
#include "game/player/input/virtual_controls.h"
#include "game/player/third_person_controller.h"

namespace game {

using grit::Quat;
using grit::Vec3;

namespace {

// value moves towards target at `rate` per second.
float blend(float value, float target, float rate, float dt) {
    // The factor is capped at 1, so a long step lands on the target and never passes it. With rate
    // 5 and dt 0.02 each step closes a tenth of the gap: from 0 towards 1 it gives 0.1, then 0.19.
    return value + (target - value) * grit::clamp01(rate * dt);
}
float blendAngle(float value, float target, float rate, float dt) {
    return value + grit::deltaAngle(value, target) * grit::clamp01(rate * dt);
}
float heading(const Quat& q) {
    return q.eulerAngles().y;
}

// The lift ends within this distance of its target.
constexpr float kLiftTolerance = 0.05f;

}  // namespace

// Movement goes first because it refreshes GroundAngle and VelocityMultiplier, and the step lift
// takes its pace from the latter.
void ThirdPersonController::onFixedStep() {
    if (IsDead) return;
    const float dt = engine().time().deltaTime;
    movementStep(dt);
    stepCorrection(dt);
}

// The ray starts 0.3 above the character's position and is 1 long, so it reaches 0.7 below it. On
// a miss GroundAngle and IsSliding keep their last values.
void ThirdPersonController::slopeSlide(float dt) {
    grit::PhysicsWorld* world = physics();
    if (!world) return;
    grit::SceneObject& self = object();
    grit::RaycastHit hit;
    if (!world->raycast(self.position() + self.up() * 0.3f, -self.up(), 1, hit, WhatIsGround))
        return;
    GroundAngle = hit.normal.lengthSquared() > 0 ? grit::angle(Vec3::up(), hit.normal) : 0.0f;
    if (GroundAngle > 45) {
        grit::Body* b = rb.get();
        if (!IsSliding) {
            // The first steep step only resets the speed; later ones add gravity to it. With
            // gravity -9.81 and dt 0.02 the second step falls at about -0.196 and the third at
            // -0.392. movementStep keeps the body's y when it sets the ground velocity, so the
            // slide survives it.
            SlidingVelocity = 0;
            IsSliding = true;
        } else if (b) {
            SlidingVelocity += world->gravity().y * dt;
            const Vec3 v = b->velocity();
            b->setVelocity({v.x, SlidingVelocity, v.z});
        }
    } else {
        IsSliding = false;
    }
}

void ThirdPersonController::movementStep(float dt) {
    grit::SceneObject& self = object();
    grit::Animator* a = anim.get();
    grit::Body* b = rb.get();
    const Vec3 up = self.up();

    slopeSlide(dt);

    if (RootMotion && a) a->applyRootMotion = IsGrounded && !IsJumping && !IsRolling;

    // Input that is tiny but not zero leaves IsMoving as it was, so a stick resting near its
    // centre does not make the state flicker.
    if (std::fabs(VerticalY) > 0.01f || std::fabs(HorizontalX) > 0.01f)
        IsMoving = true;
    else if (VerticalY == 0 && HorizontalX == 0)
        IsMoving = false;

    // An armed character that rolls takes the second branch, which fades the weapon layer out.
    // While driving neither branch runs, so the weight and the speed factor stay as they are.
    if (IsArmed && WeaponInUse && !IsDriving && !IsRolling) {
        IsArmedWeight = blend(IsArmedWeight, 1, 5, dt);
        if (a) {
            const bool mobile = Game && Game->IsMobile;
            const float rate = mobile ? 8.0f : 4.0f;
            a->setFloat("vertical", blend(a->getFloat("vertical"),
                                          VelocityMultiplier * 3 * VerticalY, rate, dt));
            a->setFloat("horizontal", blend(a->getFloat("horizontal"),
                                            VelocityMultiplier * 3 * HorizontalX, rate, dt));
        }
        if (CanMove && IsGrounded && b)
            b->setVelocity(directionForward() * (VelocityMultiplier * Speed) +
                           up * b->velocity().y);
        // On a 30 degree slope a run heads for 1 - 30/90 = 0.67 at rate 2.75, a walk for 0.5 -
        // 30/400 = 0.425. Moving through the air with no wall ahead matches no case, so the speed
        // factor is kept until landing.
        if (IsRunning && !WallInFront && IsGrounded && IsMoving)
            VelocityMultiplier =
                blend(VelocityMultiplier, 1 - GroundAngle / 90, GroundAngle / 40 + 2, dt);
        else if (!IsRunning && !WallInFront && IsGrounded && IsMoving)
            VelocityMultiplier = blend(VelocityMultiplier, 0.5f - GroundAngle / 400, 5, dt);
        else if (!IsMoving || WallInFront)
            VelocityMultiplier = blend(VelocityMultiplier, 0, 5, dt);
    } else if (!IsDriving) {
        IsArmedWeight = blend(IsArmedWeight, 0, 5, dt);
        if (a) a->setFloat("velocity", VelocityMultiplier);
        if (IsGrounded && CanMove && !IsAttacking && !RootMotion && b) {
            const Vec3 f = CurvedMovement ? self.forward() : directionForward();
            b->setVelocity(f * (VelocityMultiplier * Speed) + up * b->velocity().y);
        }
        if (!IsMoving || IsAttacking) {
            IsRunning = false;
            VelocityMultiplier = blend(VelocityMultiplier, 0, 5, dt);
        } else if (WallInFront) {
            VelocityMultiplier = blend(VelocityMultiplier, 0, 5, dt);
        } else if (IsRunning) {
            // Unarmed runs are faster on the flat (1.5) but lose more to a slope: at 20 degrees
            // the target is 1.0, approached at rate 2.5.
            VelocityMultiplier =
                blend(VelocityMultiplier, 1.5f - GroundAngle / 40, GroundAngle / 40 + 2, dt);
        } else {
            VelocityMultiplier = blend(VelocityMultiplier, 0.5f - GroundAngle / 400, 5, dt);
        }
    }

    setLayer1Weight(IsArmedWeight);
    if (a) a->setBool("armed", IsArmed);

    // The roll carries the body forward by itself, unless a wall is in the way.
    if (IsRolling && !WallInFront) {
        // The roll moves at 4 units per second. Zeroing the speed factor keeps the next step's
        // ground velocity from adding to it, and normal movement then builds up from rest.
        self.translate(self.forward() * (4 * dt));
        VelocityMultiplier = 0;
    }

    if (IsGrounded) {
        // rotationStep clears this on every frame of a roll; the first grounded step after the
        // roll gives control back.
        CanMove = true;
    } else {
        self.translate(-up * dt);
        if (IsMoving && b)
            b->setVelocity(b->velocity() + directionForward() * (AirInfluenceControll / 10 * dt));
    }
}

// The probes run only while walking on the ground, but AdjustHeight and Step_Hit outlive the step,
// so a lift once begun goes on over several steps.
void ThirdPersonController::stepCorrection(float dt) {
    grit::PhysicsWorld* world = physics();
    if (!world) return;
    grit::SceneObject& self = object();
    const Vec3 up = self.up();
    const Vec3 fwd = directionForward();

    if (IsGrounded && IsMoving && EnableStepCorrection) {
        // Down-step: ground a little lower ahead pulls the character onto it.
        grit::RaycastHit down;
        // The ray ends 0.5 below the character's position. A drop of 0.05 or less is ignored, and
        // one deeper than the ray is left to ordinary falling.
        if (world->raycast(self.position() + up * 1.5f + fwd * 0.3f, -up, 2, down, WhatIsGround) &&
            down.point.y + 0.05f < self.position().y)
            if (grit::Body* b = rb.get()) b->addForce({0, -10, 0}, grit::ForceMode::Impulse);

        // Up-step probe, from above the step height down to just over the feet.
        Step_Hit = {};
        const bool hit =
            world->raycast(self.position() + up * FootstepHeight + fwd * ForwardStepOffset, -up,
                           FootstepHeight - StepHeight, Step_Hit, WhatIsGround);
        if (hit && !AdjustHeight && Step_Hit.point.y > self.position().y + 0.03f)
            AdjustHeight = true;
        // Nothing ahead to climb any more: the lift is over.
        if (!hit) AdjustHeight = false;
    }

    if (AdjustHeight && !grit::samePoint(Step_Hit.point, Vec3::zero())) {
        const Vec3 target = Step_Hit.point + up * ForwardStepOffset;
        if (IsGrounded) {
            // The lift's pace follows the speed factor: at 0.5 and dt 0.02 it covers 3% of the
            // remaining way per step, and at zero it stands still.
            self.setPosition(
                grit::lerp(self.position(), target, grit::clamp01(VelocityMultiplier * 3 * dt)));
            // The lift carries the body: gravity must not pull it back down, nor the step's
            // edge throw it up, while it rises.
            if (grit::Body* b = rb.get()) {
                const Vec3 v = b->velocity();
                b->setVelocity(v - up * grit::dot(v, up));
            }
        }
        // The lift aims above the step, so it ends there, not at the step's edge.
        if ((self.position() - target).length() < kLiftTolerance) AdjustHeight = false;
    }
}

// The input turns DirectionTransform, the heading h follows it, and the body then faces either the
// camera (armed) or h (unarmed). The lean is worked out in between, from the angle still left to
// turn.
void ThirdPersonController::rotationStep(float dt) {
    if (IsDriving || IsAttacking) return;
    grit::SceneObject& self = object();
    grit::SceneObject* dir = DirectionTransform.get();
    const Vec3 up = self.up();

    DesiredDirection = {HorizontalX, 0, VerticalY};
    float h = heading(self.rotation());
    if (IsMoving && dir) {
        if (std::fabs(HorizontalX) > 0.01f || std::fabs(VerticalY) > 0.01f) {
            // Input is taken relative to the camera. The second rotation brings the result's up
            // axis back onto the character's, so that looking up or down does not tilt the walking
            // direction.
            Quat r = DesiredCameraRotation * Quat::lookRotation(DesiredDirection);
            r = (Quat::fromToRotation(r * Vec3::up(), up) * r).normalized();
            dir->setRotation(r);
        }
        dir->setPosition(self.position());
        h = blendAngle(h, heading(dir->rotation()), RotationSpeed, dt);
    }

    const Vec3 f = self.forward();
    const Vec3 df = directionForward();
    // grit::angle tells no side, so the sign comes from the cross product measured along up. The
    // lean below uses s / 180, which makes a quarter turn 0.5.
    float s = grit::angle(f, df);
    if (grit::dot(grit::cross(f, df), up) < 0) s = -s;

    if (IsMoving && BodyInclination && CanMove && !WallInFront) {
        if (IsGrounded) {
            BodyRotation = blendAngle(BodyRotation, s / 180, 2.5f, dt);
            if (std::fabs(s) < 10) {
                BodyRotation = blendAngle(BodyRotation, 0, 2, dt);
                if (dir) self.setRotation(grit::lerp(self.rotation(), dir->rotation(), 3 * dt));
            }
        } else {
            BodyRotation = blend(BodyRotation, 0, 8, dt);
        }
    } else {
        BodyRotation = blend(BodyRotation, 0, 8, dt);
    }
    grit::Animator* a = anim.get();
    if (a) a->setFloat("bodyrotation", BodyRotation);

    if (IsArmed && WeaponInUse && !IsRolling) {
        self.setRotation(grit::slerp(self.rotation(), DesiredCameraRotation, 15 * dt));
    } else if (!IsArmed && !(RootMotion && RootMotionRotation)) {
        // Only the yaw is replaced, by the h blended above; x and z are read afresh, because the
        // lean step may have turned the body since.
        const Vec3 e = self.rotation().eulerAngles();
        self.setRotation(Quat::euler(e.x, h, e.z));
    }

    setLayer1Weight(IsArmedWeight);
    if (a) a->setBool("armed", IsArmed);

    // A roll can be steered.
    if (IsRolling) {
        InverseKinematics = false;
        CanMove = false;
        // This comes on top of the fade in movementStep, so the weapon layer drops faster during a
        // roll.
        IsArmedWeight = blend(IsArmedWeight, 0, 5, dt);
        if (DesiredDirection.lengthSquared() > 0)
            self.setRotation(
                grit::slerp(self.rotation(),
                            DesiredCameraRotation * Quat::lookRotation(DesiredDirection), 8 * dt));
    }
}

void ThirdPersonController::footstepStep(float dt) {
    if (!IsGrounded || IsRolling || IsDriving || !CanMove || FootstepAudioClips.empty()) return;
    if (std::fabs(HorizontalX) <= 0.02f && std::fabs(VerticalY) <= 0.02f) {
        currentFootstepTime = 0;
        return;
    }
    // The timer runs at the speed factor, so at 0.5 steps come half as often as at 1; the cap
    // keeps the unarmed run's 1.5 from shortening the interval further.
    currentFootstepTime += dt * std::clamp(VelocityMultiplier, 0.0f, 1.0f);
    if (currentFootstepTime < MaxFootstepTime) return;
    grit::PhysicsWorld* world = physics();
    if (!world) return;
    grit::SceneObject& self = object();
    grit::RaycastHit hit;
    if (!world->raycast(self.position() + self.up() * 0.5f, -self.up(), 1, hit, WhatIsGround))
        return;
    const grit::SceneObject* ground = hit.object.get();
    if (!ground) return;
    for (const FootstepAudios& entry : FootstepAudioClips) {
        // Each entry with the ground's tag plays one random clip. On a surface without an entry
        // the timer stays full, so the next tagged surface sounds at once.
        if (entry.SurfaceTag != ground->tag()) continue;
        if (!entry.AudioClips.empty())
            if (grit::AudioSource* src = AudioS.get()) {
                const int n = static_cast<int>(entry.AudioClips.size());
                src->playOneShot(
                    entry.AudioClips[static_cast<size_t>(engine().random().range(0, n))]);
            }
        currentFootstepTime = 0;
    }
}

}  // namespace game
