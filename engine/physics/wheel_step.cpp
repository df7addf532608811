// Wheels in the fixed step: a ray-cast suspension and a small impulse solver for tyre friction,
// run per body before Bullet's step. Friction impulses are solved against the velocity the body
// will have after this step's gravity, so a braked car on a slope holds still instead of creeping.
#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace grit {

using namespace physics_detail;

namespace {

struct WheelWork {
    WheelCollider* wheel;
    btVector3 r;  // contact point from the centre of mass
    btVector3 fwd, side;
    float load = 0;                       // suspension force, N
    float sideLimit = 0, brakeLimit = 0;  // impulse bounds this step
    float sideImpulse = 0, brakeImpulse = 0;
    float kSide = 0, kFwd = 0;   // inverse effective masses
    float motor = 0, brake = 0;  // torques left once they met at the wheel, N·m
    btVector3 groundVelocity{0, 0, 0};
};

// Motor and brake turn the same wheel. While the motor drives along the roll (or from rest) the
// brake first takes its torque away, so a braked wheel stops however hard the motor pushes; a
// motor turning against the roll brakes too, and adds to the brake.
void meetAtWheel(float& motor, float& brake, float rollingSpeed) {
    if (brake <= 0 || motor == 0 || motor * rollingSpeed < 0) return;
    const float taken = std::min(brake, std::fabs(motor));
    motor -= std::copysign(taken, motor);
    brake -= taken;
}

float clean(float v, float lo, float hi) {
    if (!std::isfinite(v)) return lo;
    return std::clamp(v, lo, hi);
}

float inverseMassAlong(const btRigidBody& rb, const btVector3& r, const btVector3& dir) {
    btVector3 rxd = r.cross(dir);
    return rb.getInvMass() + dir.dot((rb.getInvInertiaTensorWorld() * rxd).cross(r));
}

void applyImpulse(const btRigidBody& rb, btVector3& v, btVector3& w, const btVector3& r,
                  const btVector3& impulse) {
    v += impulse * rb.getInvMass() * rb.getLinearFactor();
    w += rb.getInvInertiaTensorWorld() * r.cross(impulse) * rb.getAngularFactor();
}

}  // namespace

void PhysicsWorld::applyWheels(float dt) {
    WorldImpl& w = *impl_;
    if (w.wheels.empty()) return;
    // Wheels grouped by body, in body then wheel id order.
    std::vector<std::pair<BodyState*, WheelCollider*>> order;
    order.reserve(w.wheels.size());
    for (WheelCollider* wheel : w.wheels) {
        if (!wheel->isLive()) continue;
        Body* body = wheel->object().getComponentInParent<Body>();
        if (!body || !body->isLive() || !body->state_ || !body->state_->rb ||
            !body->state_->inWorld || body->isKinematic()) {
            wheel->grounded_ = false;
            continue;
        }
        order.push_back({body->state_, wheel});
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first->id < b.first->id; });

    std::vector<WheelWork> work;
    for (size_t i = 0; i < order.size();) {
        BodyState* bs = order[i].first;
        size_t end = i;
        while (end < order.size() && order[end].first == bs)
            ++end;
        btRigidBody& rb = *bs->rb;
        btVector3 com = rb.getCenterOfMassPosition();
        btVector3 gravityStep = rb.getGravity() * dt * rb.getLinearFactor();
        btVector3 v = rb.getLinearVelocity() + gravityStep;
        btVector3 av = rb.getAngularVelocity();
        work.clear();
        for (size_t k = i; k < end; ++k) {
            WheelCollider& wh = *order[k].second;
            SceneObject& o = wh.object();
            float radius = wh.radius;
            if (!std::isfinite(radius) || radius <= 0) {
                if (!wh.warned_)
                    log::warning("WheelCollider on '" + o.path() +
                                 "': radius must be positive; wheel left out");
                wh.warned_ = true;
                wh.grounded_ = false;
                continue;
            }
            float travel = clean(wh.suspensionDistance, 0, 100);
            float spring = clean(wh.spring, 0, 1e9f);
            float damper = clean(wh.damper, 0, 1e9f);
            float target = clean(wh.targetPosition, 0, 1);
            float wheelMass = clean(wh.mass, 1e-3f, 1e6f);
            float motor = std::isfinite(wh.motorTorque) ? wh.motorTorque : 0.0f;
            float brake = clean(wh.brakeTorque, 0, 1e9f);
            float steer = std::isfinite(wh.steerAngle) ? wh.steerAngle : 0.0f;

            Vec3 anchor = o.position();
            Vec3 up = o.up();
            RaycastHit hit;
            uint32_t mask = settings_.collisionMatrix[static_cast<size_t>(o.layer())];
            bool onGround = castRay(anchor, -up, travel + radius, hit, mask, false, bs);
            float inertia = 0.5f * wheelMass * radius * radius;
            if (!onGround) {
                wh.grounded_ = false;
                wh.contact_ = {};
                wh.length_ = travel;
                wh.hasLength_ = false;
                // A free wheel: the motor spins it up, the brake stops it.
                float spin = wh.spin_ + motor / inertia * dt;
                float stop = brake / inertia * dt;
                spin = std::fabs(spin) <= stop ? 0.0f : spin - std::copysign(stop, spin);
                wh.spin_ = spin;
                wh.spinAngle_ = std::fmod(wh.spinAngle_ + spin * dt * kRad2Deg, 360.0f);
                continue;
            }
            float length = std::clamp(hit.distance - radius, 0.0f, travel);
            float compression = travel - length;
            float rate = wh.hasLength_ ? (wh.length_ - length) / dt : 0.0f;
            float force = spring * (compression - target * travel) + damper * rate;
            force = std::max(0.0f, force);
            wh.length_ = length;
            wh.hasLength_ = true;

            Vec3 n = hit.normal;
            Vec3 steered = o.rotation() * (Quat::angleAxis(steer, Vec3::up()) * Vec3::forward());
            Vec3 fwd = (steered - n * dot(steered, n)).normalized();
            if (fwd.lengthSquared() == 0) fwd = o.forward();
            Vec3 side = cross(n, fwd).normalized();

            WheelWork ww;
            ww.wheel = &wh;
            ww.r = bt(hit.point) - com;
            ww.fwd = bt(fwd);
            ww.side = bt(side);
            ww.load = force;
            if (Body* ground = hit.body.get(); ground && ground->state_ && ground->state_->rb)
                ww.groundVelocity = bt(ground->pointVelocity(hit.point));

            // Suspension push along the wheel's up, at the wheel.
            applyImpulse(rb, v, av, bt(anchor - up * length) - com, bt(up) * (force * dt));

            btVector3 contactV = v + av.cross(ww.r) - ww.groundVelocity;
            float sideSlip = contactV.dot(ww.side);
            float fwdSpeed = contactV.dot(ww.fwd);
            float wheelSlip = wh.spin_ * radius - fwdSpeed;
            float fwdMu = wh.forwardFriction.evaluate(wheelSlip);
            float sideMu = wh.sidewaysFriction.evaluate(sideSlip);
            ww.sideLimit = sideMu * force * dt;
            float traction = fwdMu * force * dt;
            ww.kSide = inverseMassAlong(rb, ww.r, ww.side);
            ww.kFwd = inverseMassAlong(rb, ww.r, ww.fwd);
            meetAtWheel(motor, brake, fwdSpeed);
            ww.motor = motor;
            ww.brake = brake;

            // Motor: drive force up to what the tyre can pass on; the rest spins the wheel. The
            // brake has what grip the motor left.
            float drive = motor / radius * dt;
            float passed = std::clamp(drive, -traction, traction);
            applyImpulse(rb, v, av, ww.r, ww.fwd * passed);
            ww.brakeLimit = std::min(brake / radius * dt, traction - std::fabs(passed));
            float excess = (drive - passed) * radius / dt;  // torque left over, N·m
            float rolling = fwdSpeed / radius;
            float slipSpin = wh.spin_ - rolling;
            if (std::fabs(excess) > 0)
                slipSpin += excess / inertia * dt;
            else
                slipSpin *= 0.5f;  // grip returns: the wheel falls back to rolling
            wh.spin_ = rolling + slipSpin;

            wh.contact_.point = hit.point;
            wh.contact_.normal = n;
            wh.contact_.forwardDir = fwd;
            wh.contact_.sidewaysDir = side;
            wh.contact_.force = force;
            wh.contact_.forwardSlip = slipSpin * radius;
            wh.contact_.sidewaysSlip = sideSlip;
            wh.contact_.collider = hit.collider;
            wh.grounded_ = true;
            if (ww.kSide > 0 && ww.kFwd > 0) work.push_back(ww);
        }
        // Sideways grip and brakes as bounded velocity constraints.
        for (int iter = 0; iter < 8; ++iter) {
            for (WheelWork& ww : work) {
                btVector3 cv = v + av.cross(ww.r) - ww.groundVelocity;
                float old = ww.sideImpulse;
                ww.sideImpulse =
                    std::clamp(old - cv.dot(ww.side) / ww.kSide, -ww.sideLimit, ww.sideLimit);
                applyImpulse(rb, v, av, ww.r, ww.side * (ww.sideImpulse - old));
                if (ww.brakeLimit > 0) {
                    cv = v + av.cross(ww.r) - ww.groundVelocity;
                    old = ww.brakeImpulse;
                    ww.brakeImpulse =
                        std::clamp(old - cv.dot(ww.fwd) / ww.kFwd, -ww.brakeLimit, ww.brakeLimit);
                    applyImpulse(rb, v, av, ww.r, ww.fwd * (ww.brakeImpulse - old));
                }
            }
        }
        for (WheelWork& ww : work) {
            WheelCollider& wh = *ww.wheel;
            btVector3 cv = v + av.cross(ww.r) - ww.groundVelocity;
            float rolling = cv.dot(ww.fwd) / wh.radius;
            if (ww.brake > 0 && std::fabs(ww.brakeImpulse) < ww.brakeLimit * 0.999f)
                wh.spin_ = rolling;  // the brake holds the wheel to the ground speed
            else if (ww.motor == 0)
                wh.spin_ = rolling;
            wh.spinAngle_ = std::fmod(wh.spinAngle_ + wh.spin_ * dt * kRad2Deg, 360.0f);
        }
        rb.setLinearVelocity(v - gravityStep);
        rb.setAngularVelocity(av);
        rb.activate(true);
        i = end;
    }
}

}  // namespace grit
