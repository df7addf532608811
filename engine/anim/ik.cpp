// The two-bone limb and look-at solvers.
#include "engine/anim/ik.h"

#include <algorithm>
#include <cmath>

#include "engine/math/scalar.h"

namespace grit {

TwoBoneDeltas solveTwoBone(Vec3 a, Vec3 b, Vec3 c, Vec3 target, Vec3 bendHint) {
    TwoBoneDeltas out;
    if (!a.isFinite() || !b.isFinite() || !c.isFinite() || !target.isFinite()) return out;
    Vec3 ab = b - a, bc = c - b;
    float l1 = ab.length(), l2 = bc.length();
    if (l1 < 1e-5f || l2 < 1e-5f) return out;

    Vec3 at = target - a;
    float d = at.length();
    Vec3 dir = d > 1e-5f ? at / d : (c - a).normalized();
    if (dir.lengthSquared() == 0) return out;
    // Keep the triangle valid: a hair short of full reach, a hair past the folded length.
    float reach = (l1 + l2) * 0.99999f;
    float fold = std::fabs(l1 - l2) + 1e-5f;
    d = std::clamp(d, std::min(fold, reach), reach);

    Vec3 bend = projectOnPlane(bendHint, dir).normalized();
    if (bend.lengthSquared() == 0) bend = projectOnPlane(ab, dir).normalized();
    if (bend.lengthSquared() == 0) {
        bend = cross(dir, std::fabs(dir.y) < 0.9f ? Vec3::up() : Vec3::right()).normalized();
    }
    float cosA = std::clamp((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d), -1.0f, 1.0f);
    float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    Vec3 bNew = a + dir * (l1 * cosA) + bend * (l1 * sinA);
    Vec3 cNew = a + dir * d;

    out.upper = Quat::fromToRotation(ab, bNew - a);
    Vec3 bcAfter = out.upper * bc;
    out.lower = Quat::fromToRotation(bcAfter, cNew - bNew);
    if (!out.upper.isFinite() || !out.lower.isFinite()) return {};
    return out;
}

Vec3 clampDirection(Vec3 from, Vec3 to, float maxDegrees) {
    Vec3 f = from.normalized(), t = to.normalized();
    if (f.lengthSquared() == 0) return t;
    if (t.lengthSquared() == 0) return f;
    float a = angle(f, t);
    if (a <= maxDegrees) return t;
    Vec3 axis = cross(f, t);
    if (axis.lengthSquared() < 1e-10f) {
        // Straight behind: turn about up (or any axis square to the direction).
        axis = projectOnPlane(Vec3::up(), f);
        if (axis.lengthSquared() < 1e-10f) axis = cross(f, Vec3::right());
    }
    // angleAxis follows the frame's handedness; pick the sign that moves towards `t`.
    Quat q = Quat::angleAxis(maxDegrees, axis);
    Vec3 r = q * f;
    if (angle(r, t) > a) r = Quat::angleAxis(-maxDegrees, axis) * f;
    return r.normalized();
}

float lookAtMaxAngle(float clampWeight) {
    return 180.0f * (1.0f - clamp01(clampWeight));
}

}  // namespace grit
