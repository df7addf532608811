#pragma once
// Inverse kinematics on world-space positions: the analytic two-bone limb and the look-at
// turn with its clamp. Pure functions, so they are tested on their own.
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace grit {

/// World-space rotation changes that bring the end of a two-bone chain to `target`.
struct TwoBoneDeltas {
    Quat upper;  // applied first, about the root joint
    Quat lower;  // applied after `upper`, about the middle joint
};

/// Root `a`, middle `b`, end `c`. `bendHint` is a direction from `a` the middle joint should
/// bend towards (used when the chain is straight or a hint is given). An unreachable target
/// straightens the chain towards it; degenerate input gives identity deltas, never NaN.
TwoBoneDeltas solveTwoBone(Vec3 a, Vec3 b, Vec3 c, Vec3 target, Vec3 bendHint);

/// Turns `from` towards `to` by at most `maxDegrees` (both directions, unit or not).
Vec3 clampDirection(Vec3 from, Vec3 to, float maxDegrees);

/// The look-at clamp as a largest turn: 0 leaves it free (180), 0.5 gives 90, 1 gives 0.
float lookAtMaxAngle(float clampWeight);

}  // namespace grit
