#pragma once
// Unit quaternions. Euler angles (x, y, z) in degrees compose as roll about z first,
// then pitch about x, then yaw about y. A positive turn about y takes +z towards +x.
#include "engine/math/vec.h"

namespace grit {

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    static constexpr Quat identity() { return {}; }
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    /// Rotation of `deg` degrees about `axis`; a zero axis gives identity.
    static Quat angleAxis(float deg, Vec3 axis);
    /// Rotation that makes +z point along `forward` with +y as close to `up` as possible.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    static Quat fromToRotation(Vec3 from, Vec3 to);

    Quat operator*(const Quat& o) const;
    Vec3 operator*(Vec3 v) const;
    constexpr bool operator==(const Quat&) const = default;
    Quat inverse() const { return {-x, -y, -z, w}; }
    /// Renormalised copy; a zero (or non-finite) quaternion becomes identity.
    Quat normalized() const;
    /// Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
    bool isFinite() const;
};

constexpr float dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
/// Angle in degrees between two rotations.
float angle(const Quat& a, const Quat& b);
Quat slerp(const Quat& a, const Quat& b, float t);
Quat slerpUnclamped(const Quat& a, const Quat& b, float t);
Quat lerp(const Quat& a, const Quat& b, float t);
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);

}  // namespace grit
