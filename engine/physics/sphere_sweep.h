#pragma once
// A sphere swept against a box, solved in closed form instead of by Bullet's iterated distance
// steps, on the shape Bullet meets: the box's core (its half extents less its margin) grown by
// the margin and the sphere's radius, so edges and corners are rounded as Bullet rounds them.
#include <BulletCollision/CollisionShapes/btBoxShape.h>

namespace grit::physics_detail {

struct SweepHit {
    float distance = 0;  ///< how far the sphere's centre travelled before touching
    btVector3 normal;    ///< world space, from the box towards the sphere
    btVector3 point;     ///< world space, on the box's surface (margin included)
};

/// The sphere of `radius` moving from `from` along the unit `dir` for at most `length`, against
/// `box` placed at `xf`. False when it misses or already touches the box where it starts.
bool sweepSphereBox(const btBoxShape& box, const btTransform& xf, const btVector3& from,
                    const btVector3& dir, float length, float radius, SweepHit& hit);

}  // namespace grit::physics_detail
