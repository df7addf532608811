#pragma once
// Local pose of a scene object relative to its parent.
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace grit {

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale = Vec3::one();

    /// Pose of a child whose local pose is `local`, under this one.
    Pose compose(const Pose& local) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 inverseTransformPoint(Vec3 p) const;
};

}  // namespace grit
