#pragma once
// A rigid body. Its shape is made of the colliders on its object and on child objects (down to
// the next body). Dynamic bodies write their pose to the transform after each step; kinematic
// bodies follow their transform; setting a dynamic body's transform teleports it.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/quat.h"
#include "engine/physics/physics_types.h"

namespace grit {

class PhysicsWorld;
namespace physics_detail {
struct BodyState;
}

class Body : public Component {
  public:
    ~Body() override;

    float mass() const { return mass_; }
    /// Values ≤ 0 or non-finite are clamped (with a warning naming the object).
    void setMass(float kg);
    /// Linear drag: each step v *= max(0, 1 − dt·drag).
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    /// Centre of mass in the object's local space.
    Vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(Vec3 local);
    /// Swept collision for fast bodies.
    bool continuousCollision() const { return continuous_; }
    void setContinuousCollision(bool on);
    /// A cast-moved body (projectiles) is not simulated: each step the world traces a ray along
    /// its path (its velocity under gravity and drag, plus moves made with moveTo), reaching its
    /// bounding radius ahead. It stops at the first solid collider met and reports it as a
    /// collision (the next step it goes on through that one), and reports the triggers it
    /// crosses on the way; it pushes nothing, queries do not see it, it does not turn, and
    /// shapes it only grazes are missed. Kinematic wins.
    bool castMotion() const { return castMotion_; }
    void setCastMotion(bool on);
    /// Moves the object to a world position. A cast-moved body traces the way there in the next
    /// step, so what lies between is met; for other bodies it is the same as setting the position.
    void moveTo(Vec3 worldPosition);

    /// Bodies sharing a nonzero group never touch each other (the parts of one ragdoll). Set it
    /// before the body enters the world.
    uint32_t collisionGroup() const { return collisionGroup_; }
    void setCollisionGroup(uint32_t group) { collisionGroup_ = group; }

    /// Position freezes are along world axes; rotation freezes are about the body's own axes.
    void setFreezePosition(bool x, bool y, bool z);
    void setFreezeRotation(bool x, bool y, bool z);
    bool freezePositionX() const { return freezePosX_; }
    bool freezePositionY() const { return freezePosY_; }
    bool freezePositionZ() const { return freezePosZ_; }
    bool freezeRotationX() const { return freezeRotX_; }
    bool freezeRotationY() const { return freezeRotY_; }
    bool freezeRotationZ() const { return freezeRotZ_; }

    Vec3 velocity() const;
    /// Non-finite values are refused with a warning.
    void setVelocity(Vec3 v);
    /// Radians per second, world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// Velocity at the start of the last step (what collisions of that step report).
    Vec3 velocityBeforeStep() const { return velocityBefore_; }
    /// Velocity of the body's material at a world point.
    Vec3 pointVelocity(Vec3 worldPoint) const;
    /// The velocity in the body's own axes.
    Vec3 localVelocity() const;
    /// World position of the centre of mass.
    Vec3 worldCenterOfMass() const;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    /// World-axis torque.
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnabled() override;
    void onDisabled() override;

    static void reflect(TypeBuilder<Body>& t) {
        t.field("mass", &Body::mass_)
            .field("drag", &Body::drag_)
            .field("angularDrag", &Body::angularDrag_)
            .field("useGravity", &Body::useGravity_)
            .field("isKinematic", &Body::isKinematic_)
            .field("centerOfMass", &Body::centerOfMass_)
            .field("continuousCollision", &Body::continuous_)
            .field("castMotion", &Body::castMotion_)
            .field("collisionGroup", &Body::collisionGroup_)
            .field("freezePositionX", &Body::freezePosX_)
            .field("freezePositionY", &Body::freezePosY_)
            .field("freezePositionZ", &Body::freezePosZ_)
            .field("freezeRotationX", &Body::freezeRotX_)
            .field("freezeRotationY", &Body::freezeRotY_)
            .field("freezeRotationZ", &Body::freezeRotZ_);
    }

  private:
    friend class PhysicsWorld;
    void propsChanged();
    void applyPending(Vec3 force, Vec3 torque, bool atOnce, bool scaleByMass, Vec3 worldPoint,
                      bool atPoint);

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool continuous_ = false;
    bool castMotion_ = false;
    uint32_t collisionGroup_ = 0;
    // Where the first moveTo since the last step started: the start of the traced path.
    Vec3 moveFrom_;
    bool moveFromSet_ = false;
    bool freezePosX_ = false, freezePosY_ = false, freezePosZ_ = false;
    bool freezeRotX_ = false, freezeRotY_ = false, freezeRotZ_ = false;
    Vec3 centerOfMass_;
    Vec3 velocityBefore_;
    // Velocity and forces set before the body exists in the world.
    Vec3 pendingVelocity_, pendingAngular_, pendingForce_, pendingTorque_;
    physics_detail::BodyState* state_ = nullptr;  // owned by the world
};

}  // namespace grit
