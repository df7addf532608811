#pragma once
// A wheel: a cast-based suspension with slip-curve tyre friction, applied each fixed step to the
// nearest body above it. The wheel's object marks the top of the suspension; the wheel hangs
// along the object's −up, turns about its up by `steerAngle` and rolls along its forward.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/quat.h"
#include "engine/physics/physics_types.h"

namespace grit {

/// Tyre friction against slip (m/s of sliding at the contact): it rises to the peak, then falls
/// to the tail value. Values are friction coefficients, multiplied by `stiffness`.
struct SlipCurve {
    float peakSlip = 0.4f;
    float peakValue = 1.0f;
    float tailSlip = 0.8f;
    float tailValue = 0.5f;
    float stiffness = 1.0f;

    /// Friction coefficient available at this slip.
    float evaluate(float slip) const;
    static void reflect(StructFields<SlipCurve>& s) {
        s.field("peakSlip", &SlipCurve::peakSlip)
            .field("peakValue", &SlipCurve::peakValue)
            .field("tailSlip", &SlipCurve::tailSlip)
            .field("tailValue", &SlipCurve::tailValue)
            .field("stiffness", &SlipCurve::stiffness);
    }
};

struct WheelContact {
    Vec3 point;
    Vec3 normal;
    /// Rolling and sideways directions on the ground.
    Vec3 forwardDir, sidewaysDir;
    /// Suspension force along the wheel's up, newtons.
    float force = 0;
    /// Sliding speeds at the contact (m/s).
    float forwardSlip = 0, sidewaysSlip = 0;
    Ref<Collider> collider;
};

class WheelCollider : public Component {
  public:
    // Set by game code every frame or step.
    float motorTorque = 0;
    float brakeTorque = 0;
    /// Degrees about the wheel's up; positive turns towards +x (right).
    float steerAngle = 0;

    // Shape and suspension (clamped to sane values when the wheel is used).
    float radius = 0.35f;
    float mass = 20;
    /// Travel of the suspension below the wheel's object.
    float suspensionDistance = 0.3f;
    /// Newtons per metre of compression past the target.
    float spring = 35000;
    /// Newton-seconds per metre.
    float damper = 4500;
    /// Where along the travel (0 = fully extended, 1 = fully compressed) the spring rests.
    float targetPosition = 0.5f;
    SlipCurve forwardFriction;
    SlipCurve sidewaysFriction{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};

    bool grounded() const { return grounded_; }
    /// The ground contact of the last step; false (and a zeroed contact) when airborne.
    bool groundHit(WheelContact& out) const;
    /// Revolutions per minute, positive rolling forward.
    float rpm() const { return spin_ * 60.0f / (2.0f * 3.14159265f); }
    /// Pose for the visual wheel: centre and rotation (steer and roll included).
    void worldPose(Vec3& position, Quat& rotation) const;
    /// Current distance from the wheel's object to the wheel centre.
    float suspensionLength() const { return length_; }

    void onEnabled() override;
    void onDisabled() override;

    static void reflect(TypeBuilder<WheelCollider>& t) {
        t.field("radius", &WheelCollider::radius)
            .field("mass", &WheelCollider::mass)
            .field("suspensionDistance", &WheelCollider::suspensionDistance)
            .field("spring", &WheelCollider::spring)
            .field("damper", &WheelCollider::damper)
            .field("targetPosition", &WheelCollider::targetPosition)
            .field("forwardFriction", &WheelCollider::forwardFriction)
            .field("sidewaysFriction", &WheelCollider::sidewaysFriction)
            .field("motorTorque", &WheelCollider::motorTorque)
            .field("brakeTorque", &WheelCollider::brakeTorque)
            .field("steerAngle", &WheelCollider::steerAngle);
    }

  private:
    friend class PhysicsWorld;
    bool grounded_ = false;
    bool hasLength_ = false;
    bool warned_ = false;
    float length_ = 0;     // anchor to wheel centre
    float spin_ = 0;       // rad/s
    float spinAngle_ = 0;  // degrees, for the visual wheel
    WheelContact contact_;
};

}  // namespace grit
