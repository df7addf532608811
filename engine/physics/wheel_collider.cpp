// The wheel component: its settings, slip curves, ground contact and the pose a wheel model
// takes. The world moves it in the fixed step (wheel_step.cpp).
#include "engine/physics/wheel_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/physics_world.h"

namespace grit {

float SlipCurve::evaluate(float slip) const {
    slip = std::fabs(slip);
    float v;
    if (slip <= peakSlip) {
        v = peakValue;  // the rising part is what the friction solver itself produces
    } else if (slip >= tailSlip || tailSlip <= peakSlip) {
        v = tailValue;
    } else {
        v = peakValue + (tailValue - peakValue) * (slip - peakSlip) / (tailSlip - peakSlip);
    }
    float r = v * stiffness;
    return std::isfinite(r) ? std::max(0.0f, r) : 0.0f;
}

void WheelCollider::onEnabled() {
    if (auto* w = engine().system<PhysicsWorld>()) w->wheelAdded(*this);
}

void WheelCollider::onDisabled() {
    if (auto* w = engine().system<PhysicsWorld>()) w->wheelRemoved(*this);
    grounded_ = false;
    contact_ = {};
}

bool WheelCollider::groundHit(WheelContact& out) const {
    out = grounded_ ? contact_ : WheelContact{};
    return grounded_;
}

void WheelCollider::worldPose(Vec3& position, Quat& rotation) const {
    const SceneObject& o = object();
    float length = hasLength_ ? length_ : std::max(0.0f, suspensionDistance);
    position = o.position() - o.up() * length;
    rotation = o.rotation() * Quat::angleAxis(steerAngle, Vec3::up()) *
               Quat::angleAxis(spinAngle_, Vec3::right());
}

}  // namespace grit
