// Quaternion construction, composition and Euler angles.
#include "engine/math/quat.h"

#include <cmath>

#include "engine/math/scalar.h"

namespace grit {

// Builds rotations from angles, axes or directions, composes and blends them, and turns them back
// into Euler angles. In a product the right factor acts first, and euler and eulerAngles must
// agree on that order. Applying a rotation to a vector assumes unit length, so the builders and
// blends normalise their results. Degenerate input such as a zero axis falls back to identity.
// Since q and -q are the same rotation, the blends flip one sign to take the shorter arc.
Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    Quat qx = angleAxis(xDeg, Vec3::right());
    Quat qy = angleAxis(yDeg, Vec3::up());
    Quat qz = angleAxis(zDeg, Vec3::forward());
    return qy * qx * qz;  // z applied first, then x, then y
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
    Vec3 n = axis.normalized();
    if (n.lengthSquared() == 0.0f) return {};
    // A quaternion stores the half angle: 90 degrees about y gives y = w = 0.7071.
    float half = deg * kDeg2Rad * 0.5f;
    float s = std::sin(half);
    return Quat{n.x * s, n.y * s, n.z * s, std::cos(half)}.normalized();
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Equals q * v * inverse(q) for a unit quaternion, with fewer multiplications. For 90 degrees
// about y and v = (0, 0, 1), t is (1.414, 0, 0) and the sum is (1, 0, 0).
Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

bool Quat::isFinite() const {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w);
}

Quat Quat::normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    // Written as a negated comparison so that a NaN length also ends in identity.
    if (!(len > 1e-5f) || !std::isfinite(len)) return {};
    return {x / len, y / len, z / len, w / len};
}

namespace {
// Rounding can leave an angle just under a full turn, such as 359.99999 for a tiny negative pitch;
// that becomes 0.
float wrap360(float deg) {
    float r = repeat(deg, 360.0f);
    return std::fabs(r - 360.0f) < 1e-4f ? 0.0f : r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
    // Inverse of qy * qx * qz: pitch from the forward axis' height, yaw and roll around it.
    Quat q = normalized();
    float sinPitch = 2.0f * (q.w * q.x - q.y * q.z);
    float pitch, yaw, roll;
    // About 89.7 degrees of pitch. Beyond it yaw and roll turn about nearly the same axis; the
    // branch also keeps values rounded past 1 away from asin.
    if (std::fabs(sinPitch) >= 0.99999f) {
        pitch = std::copysign(90.0f, sinPitch);
        // Gimbal lock: fold all remaining turn into yaw.
        yaw = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) *
              kRad2Deg;
        roll = 0;
    } else {
        pitch = std::asin(sinPitch) * kRad2Deg;
        yaw = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) *
              kRad2Deg;
        roll = std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) *
               kRad2Deg;
    }
    return {wrap360(pitch), wrap360(yaw), wrap360(roll)};
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() == 0.0f) return {};
    // Up cross forward gives right in these axes: y cross z is x.
    Vec3 r = cross(up, f).normalized();
    if (r.lengthSquared() == 0.0f) {
        // Forward parallel to up: pick any right axis perpendicular to forward.
        r = cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::right(), f).normalized();
    }
    Vec3 u = cross(f, r);
    // Columns r, u, f form the rotation matrix.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times the component it computes from the diagonal, and the tests
    // pick one that is not near zero. Facing -z gives trace -1 and m11 = 1, so the third branch
    // has s = 4 and yields (0, 1, 0, 0), a half turn about y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    if (a.lengthSquared() == 0.0f || b.lengthSquared() == 0.0f) return {};
    float d = clampf(dot(a, b), -1.0f, 1.0f);
    if (d > 0.999999f) return {};
    // Opposite directions have no unique axis and a near-zero cross product, so use one
    // perpendicular to a; the second try covers a lying along x.
    if (d < -0.999999f) {
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.lengthSquared() < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    Vec3 c = cross(a, b);
    // (sin, 1 + cos) of the full angle is proportional to (sin, cos) of half of it, so normalising
    // is enough.
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

float angle(const Quat& a, const Quat& b) {
    // The dot product is the cosine of half the angle between the rotations, hence the factor 2
    // below.
    float d = std::fabs(dot(a.normalized(), b.normalized()));
    if (d > 0.9999999f) return 0.0f;
    return std::acos(std::min(d, 1.0f)) * 2.0f * kRad2Deg;
}

Quat slerpUnclamped(const Quat& a, const Quat& b, float t) {
    Quat qa = a.normalized(), qb = b.normalized();
    float d = dot(qa, qb);
    if (d < 0) {
        qb = {-qb.x, -qb.y, -qb.z, -qb.w};
        d = -d;
    }
    // Nearly equal rotations would divide by a sine close to zero, so blend linearly instead.
    if (d > 0.9995f) {
        return Quat{qa.x + (qb.x - qa.x) * t, qa.y + (qb.y - qa.y) * t, qa.z + (qb.z - qa.z) * t,
                    qa.w + (qb.w - qa.w) * t}
            .normalized();
    }
    float theta = std::acos(d);
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
    return Quat{qa.x * wa + qb.x * wb, qa.y * wa + qb.y * wb, qa.z * wa + qb.z * wb,
                qa.w * wa + qb.w * wb}
        .normalized();
}

Quat slerp(const Quat& a, const Quat& b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

// Cheaper than slerp, but the turning speed is not constant over t.
Quat lerp(const Quat& a, const Quat& b, float t) {
    t = clamp01(t);
    Quat qb = b;
    if (dot(a, b) < 0) qb = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (qb.x - a.x) * t, a.y + (qb.y - a.y) * t, a.z + (qb.z - a.z) * t,
                a.w + (qb.w - a.w) * t}
        .normalized();
}

Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    float a = angle(from, to);
    if (a == 0.0f) return to.normalized();
    // The cap at 1 prevents overshoot: 90 degrees apart with a limit of 30 gives t = 1/3.
    return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
}

}  // namespace grit
