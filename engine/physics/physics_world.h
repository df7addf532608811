#pragma once
// The physics world: an engine system over Bullet. It steps in the engine's fixed step, then
// delivers trigger and collision callbacks (sorted by object id); queries see the transforms of
// the moment they are made.
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/math/quat.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_settings.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/wheel_collider.h"

class btCollisionShape;

namespace grit {

class Engine;
class TypeRegistry;
struct Pose;
namespace physics_detail {
struct WorldImpl;
struct BodyState;
struct ColliderState;
}  // namespace physics_detail

class PhysicsWorld : public EngineSystem {
  public:
    explicit PhysicsWorld(Engine& engine, PhysicsSettings settings = {});
    ~PhysicsWorld() override;

    Engine& engine() const { return engine_; }
    const PhysicsSettings& settings() const { return settings_; }
    /// Replaces layers, matrix and gravity; bodies keep their state.
    void setSettings(const PhysicsSettings& s);
    Vec3 gravity() const { return settings_.gravity; }
    void setGravity(Vec3 g);

    void fixedStep(Engine& engine, float dt) override;
    /// Steps the world without the engine's frame (headless tools and tests).
    void simulate(float dt);

    // Queries. A mask selects the layers of the colliders' objects. Colliders containing the
    // origin are skipped; ties in distance go to the lower object id.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = kAllLayers, QueryTriggers triggers = {});
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e30f,
                 uint32_t layerMask = kAllLayers, QueryTriggers triggers = {});
    /// Every hit, nearest first, one per collider; returns how many were written to `hits`.
    int raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::span<RaycastHit> hits,
                   uint32_t layerMask = kAllLayers, QueryTriggers triggers = {});
    /// The first hit on the segment from `from` to `to`.
    bool linecast(Vec3 from, Vec3 to, RaycastHit& hit, uint32_t layerMask = kAllLayers,
                  QueryTriggers triggers = {});
    /// Sweeps a sphere; shapes it overlaps at the start are skipped.
    bool sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance, RaycastHit& hit,
                    uint32_t layerMask = kAllLayers, QueryTriggers triggers = {},
                    SweepSolver solver = SweepSolver::Iterated);
    /// Colliders overlapping the sphere, by object id; returns how many were written.
    int overlapSphere(Vec3 center, float radius, std::span<Ref<Collider>> out,
                      uint32_t layerMask = kAllLayers, QueryTriggers triggers = {});
    int overlapBox(Vec3 center, Vec3 halfExtents, Quat rotation, std::span<Ref<Collider>> out,
                   uint32_t layerMask = kAllLayers, QueryTriggers triggers = {});
    bool checkBox(Vec3 center, Vec3 halfExtents, Quat rotation, uint32_t layerMask = kAllLayers,
                  QueryTriggers triggers = {});
    bool checkSphere(Vec3 center, float radius, uint32_t layerMask = kAllLayers,
                     QueryTriggers triggers = {});

    // Contacts for game-logic tests, delivered at once without simulating. An injected trigger
    // overlap lasts (with stay each step) until injectTriggerExit or until a side leaves the world.
    void injectTriggerEnter(Collider& a, Collider& b);
    void injectTriggerExit(Collider& a, Collider& b);
    void injectCollision(Collider& a, Collider& b, Vec3 point, Vec3 normalTowardsA,
                         Vec3 relativeVelocityOfA, bool stay = false);

    /// Brings Bullet up to date with components and transforms (queries and steps do this).
    void syncTransforms();
    int bodyCount() const;
    int colliderCount() const;

    // Used by the physics components.
    void colliderChanged(Collider& c);
    void colliderRemoved(Collider& c);
    void bodyChanged(Body& b);
    void bodyRemoved(Body& b);
    void wheelAdded(WheelCollider& w);
    void wheelRemoved(WheelCollider& w);
    void jointChanged(Joint& j);
    void jointRemoved(Joint& j);
    physics_detail::WorldImpl& impl() { return *impl_; }

  private:
    struct KeptMotion {
        bool had = false;  // the body was built before: it keeps its motion
        Vec3 velocity, angular;
    };
    // A body is rebuilt in steps: out of the world, its shape, its Bullet body, back in.
    void rebuildBody(physics_detail::BodyState& b);
    KeptMotion takeBodyOut(physics_detail::BodyState& b);
    btCollisionShape& buildBodyShape(physics_detail::BodyState& b, const Pose& pose);
    void makeRigidBody(physics_detail::BodyState& b, btCollisionShape& shape, float mass);
    void addBodyToWorld(physics_detail::BodyState& b, const KeptMotion& kept);
    void syncPoses();
    void checkMembersMoved(physics_detail::BodyState& b);
    void writeBack(physics_detail::BodyState& b, bool force);
    // Joints (physics_joints.cpp): built once both bodies are in the world.
    void buildJoints();
    bool buildJoint(physics_detail::JointState& j);
    void applyWheels(float dt);
    void moveCastBodies(float dt);
    void collectContacts();
    void deliverEvents();
    bool castRay(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask, bool hitTriggers, const physics_detail::BodyState* skip);
    bool hitsTriggers(QueryTriggers t) const;

    Engine& engine_;
    PhysicsSettings settings_;
    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

/// Registers Body, the colliders, WheelCollider and the joints for scene files.
void registerPhysicsTypes(TypeRegistry& types);
/// Registers the types and adds a world to the engine (once; later calls return the same world).
PhysicsWorld& installPhysics(Engine& engine, const PhysicsSettings& settings = {});
/// Settings read from a file (content/physics.json); a bad file is logged as an error and the
/// defaults are used.
PhysicsSettings loadPhysicsSettings(const std::string& file);

}  // namespace grit
