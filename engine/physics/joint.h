#pragma once
// Joint components: they tie the body on their object to a connected body (or to the world) at
// an anchor, leaving the rotations their kind allows. A cone-twist joint lets the body swing
// within an elliptic cone about its twist axis and twist within a range (shoulders, hips,
// necks); a hinge turns about one axis within a range (elbows, knees). The world builds them
// over Bullet's constraints once both bodies are in it.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/quat.h"

namespace grit {

class Body;
namespace physics_detail {
struct JointState;
}

class Joint : public Component {
  public:
    ~Joint() override;

    /// The body this one hangs from; empty ties it to the world where it stands.
    Ref<Body> connectedBody;
    /// The pivot, in this object's local space.
    Vec3 anchor;
    /// Twist axis (cone-twist) or hinge axis, in this object's local space.
    Vec3 axis{1, 0, 0};
    /// Cone-twist: the axis the first swing limit turns about; hinge: where angle 0 points.
    /// Made square to `axis` when it is not.
    Vec3 secondaryAxis{0, 0, 1};
    /// Whether the two joined bodies collide with each other.
    bool enableCollision = false;
    /// Take the zero pose below from the bodies' poses when the joint is first built. Off, the
    /// two fields are used as set (a rig built from a skeleton's rest pose sets them).
    bool autoConfigureConnected = true;
    /// The pivot in the connected object's local space (world space without one).
    Vec3 connectedAnchor;
    /// This object's rotation relative to the connected one (to the world without one) at the
    /// pose where every angle is 0.
    Quat connectedRotation;

    /// Takes the bodies' present pose as the zero the next time the joint is built.
    void recapture();
    /// True while the joint holds in the world (both bodies in it, one of them dynamic).
    bool inWorld() const;

    void onEnabled() override;
    void onDisabled() override;

    static void reflect(TypeBuilder<Joint>& t) {
        t.field("connectedBody", &Joint::connectedBody)
            .field("anchor", &Joint::anchor)
            .field("axis", &Joint::axis)
            .field("secondaryAxis", &Joint::secondaryAxis)
            .field("enableCollision", &Joint::enableCollision)
            .field("autoConfigureConnected", &Joint::autoConfigureConnected)
            .field("connectedAnchor", &Joint::connectedAnchor)
            .field("connectedRotation", &Joint::connectedRotation);
    }

  protected:
    /// Limits changed: the world rebuilds the joint.
    void limitsChanged();

  private:
    friend class PhysicsWorld;
    bool captured_ = false;
    bool warnedNoBody_ = false;
    physics_detail::JointState* state_ = nullptr;  // owned by the world
};

/// Swing within an elliptic cone about `axis` and twist about it, limits in degrees.
class ConeTwistJoint : public Joint {
  public:
    using ReflectBase = Joint;
    /// Largest swing about `secondaryAxis`, and about the axis square to both.
    float swingLimit1 = 45;
    float swingLimit2 = 45;
    /// Largest twist either way about `axis`.
    float twistLimit = 20;

    void setLimits(float swing1, float swing2, float twist);

    static void reflect(TypeBuilder<ConeTwistJoint>& t) {
        t.field("swingLimit1", &ConeTwistJoint::swingLimit1)
            .field("swingLimit2", &ConeTwistJoint::swingLimit2)
            .field("twistLimit", &ConeTwistJoint::twistLimit);
    }
};

/// Turns about `axis` from `lowLimit` to `highLimit` degrees (a positive angle turns this body
/// about +axis relative to the connected one).
class HingeJoint : public Joint {
  public:
    using ReflectBase = Joint;
    float lowLimit = -90;
    float highLimit = 90;
    /// Off: the hinge turns freely.
    bool useLimits = true;

    void setLimits(float low, float high);

    static void reflect(TypeBuilder<HingeJoint>& t) {
        t.field("lowLimit", &HingeJoint::lowLimit)
            .field("highLimit", &HingeJoint::highLimit)
            .field("useLimits", &HingeJoint::useLimits);
    }
};

}  // namespace grit
