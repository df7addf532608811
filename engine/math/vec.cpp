// Vector helpers: blends, projections, angles.
#include "engine/math/vec.h"

#include <algorithm>

#include "engine/math/scalar.h"

namespace grit {

namespace {
// Computes blends, projections and angles on vectors, with explicit results for lengths near zero.
// Below this length normalized returns exactly zero, which the quaternion code tests for.
constexpr float kNormaliseFloor = 1e-5f;
}

Vec3 Vec3::normalized() const {
    float len = length();
    if (!(len > kNormaliseFloor)) return {};
    return *this / len;
}

Vec3 lerp(Vec3 a, Vec3 b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Vec3 lerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep) {
    Vec3 d = target - current;
    float len = d.length();
    // The zero test avoids dividing by zero when maxStep is negative.
    if (len <= maxStep || len == 0.0f) return target;
    return current + d / len * maxStep;
}

Vec3 clampMagnitude(Vec3 v, float maxLength) {
    float sq = v.lengthSquared();
    if (sq > maxLength * maxLength) return v.normalized() * maxLength;
    return v;
}

Vec3 project(Vec3 v, Vec3 n) {
    float sq = n.lengthSquared();
    if (sq < 1e-12f) return {};
    // Dividing by the squared length means n need not be a unit vector.
    return n * (dot(v, n) / sq);
}

Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) { return v - project(v, planeNormal); }

// Needs a unit n: (1, -1, 0) off (0, 1, 0) gives (1, 1, 0).
Vec3 reflect(Vec3 v, Vec3 n) { return v - n * (2.0f * dot(v, n)); }

float angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(from.lengthSquared() * to.lengthSquared());
    if (denom < 1e-15f) return 0;
    // Rounding can push the cosine past 1, where acos returns NaN.
    float c = clampf(dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float a = angle(from, to);
    float s = dot(axis, cross(from, to));
    // Forward to right about up has a cross product along +y, so it is +90.
    return s < 0 ? -a : a;
}

}  // namespace grit
