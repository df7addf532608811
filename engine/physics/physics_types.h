#pragma once
// Plain values shared by the physics components and the world: materials, contacts, query hits.
#include <cstdint>
#include <span>

#include "engine/core/field_codec.h"
#include "engine/core/handle.h"
#include "engine/math/vec.h"

namespace grit {

class Body;
class Collider;
class SceneObject;

/// How addForce and addTorque interpret their vector.
enum class ForceMode : uint8_t {
    Force,           // newtons, spread over the next step
    Impulse,         // newton-seconds, at once
    Acceleration,    // m/s², mass ignored, over the next step
    VelocityChange,  // m/s, mass ignored, at once
};

/// How two materials' values combine; when they differ the later rule in this list wins.
enum class CombineRule : uint8_t { Average, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
    float friction = 0.6f;
    /// 0 = no bounce, 1 = elastic.
    float bounciness = 0;
    CombineRule frictionCombine = CombineRule::Average;
    CombineRule bounceCombine = CombineRule::Average;

    static void reflect(StructFields<PhysicsMaterial>& s) {
        s.field("friction", &PhysicsMaterial::friction)
            .field("bounciness", &PhysicsMaterial::bounciness)
            .field("frictionCombine", &PhysicsMaterial::frictionCombine)
            .field("bounceCombine", &PhysicsMaterial::bounceCombine);
    }
};

/// Combines two material values under the stronger of the two rules.
float combineMaterialValue(float a, CombineRule ra, float b, CombineRule rb);

/// Whether a query reports trigger colliders.
enum class QueryTriggers : uint8_t { UseWorldDefault, Ignore, Collide };

/// How a sphere cast meets boxes: by Bullet's iterated sweep, or in closed form on the same
/// rounded shape (within a millimetre of it, a seventh of the cost). Other shapes always go
/// through Bullet's sweep.
enum class SweepSolver : uint8_t { Iterated, ClosedForm };

/// Every layer.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// Every layer but 2 (IgnoreRaycast): what rays aimed by game code usually want.
constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

/// One hit of a ray or shape cast. On a miss every field is zero or empty.
struct RaycastHit {
    Vec3 point;
    /// Surface normal at the hit, unit length, facing the query.
    Vec3 normal;
    /// From the query's origin along its direction.
    float distance = 0;
    Ref<Collider> collider;
    /// The collider's object (not its body's).
    Ref<SceneObject> object;
    /// The body the collider belongs to, empty for static colliders.
    Ref<Body> body;
};

struct ContactPoint {
    Vec3 point;
    /// Points from the other collider towards the receiving one.
    Vec3 normal;
    /// Negative when the shapes overlap.
    float separation = 0;
};

/// A collision as one side sees it. Valid only during the callback.
struct Collision {
    /// The receiving side's collider.
    Collider* collider = nullptr;
    Collider* other = nullptr;
    SceneObject* otherObject = nullptr;
    /// The other collider's body, or null when it is static.
    Body* otherBody = nullptr;
    /// This side's velocity minus the other's, both taken before the step's solver ran.
    Vec3 relativeVelocity;
    /// Total impulse the solver applied this step, on this side.
    Vec3 impulse;
    std::span<const ContactPoint> contacts;
};

}  // namespace grit
