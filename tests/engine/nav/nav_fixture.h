#pragma once
// The yard: a 40 m square ground with a wall across it, a jump-area patch, and an island
// no path reaches.
#include <limits>
#include <memory>

#include "engine/nav/nav_mesh.h"

namespace grit::test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

/// Distance between two points seen from above.
inline float flat(Vec3 a, Vec3 b) {
    return Vec2(a.x - b.x, a.z - b.z).length();
}

// Wall: x in [-10, 10], z in [4.75, 5.25], 2 m high. Its eroded mesh edge lies near z = 4.35.
constexpr float kWallSouth = 4.75f;
// Jump patch: x in [12, 18], z in [-18, -12].
// Island: x in [30, 36], z in [-3, 3], separate from the yard.

inline NavBakeInput yardInput() {
    NavBakeInput in;
    Quat id = Quat::identity();
    in.addQuad({0, 0, 0}, {40, 40}, id, NavArea::Walkable);
    in.addBox({0, 1, 5}, {10, 1, 0.25f}, id, NavArea::NotWalkable);
    in.addQuad({15, 0.02f, -15}, {6, 6}, id, NavArea::Jump);
    in.addQuad({33, 0, 0}, {6, 6}, id, NavArea::Walkable);
    return in;
}

inline std::unique_ptr<NavMesh> bakeYard() {
    return NavMesh::bake(yardInput());
}

}  // namespace grit::test
