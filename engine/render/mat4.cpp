// 4x4 matrices: poses, inverse poses, projections, products.
#include "engine/render/mat4.h"

#include <cmath>

namespace grit::render {

// Builds and combines column-major matrices that act on column vectors: m[0..2], m[4..6] and
// m[8..10] hold the axes and m[12..14] the translation. Builders that skip entries rely on the
// default matrix for them. In a product the right-hand matrix applies first.
Mat4 Mat4::trs(Vec3 p, Quat q, Vec3 s) {
    const Vec3 x = q * Vec3(1, 0, 0) * s.x;
    const Vec3 y = q * Vec3(0, 1, 0) * s.y;
    const Vec3 z = q * Vec3(0, 0, 1) * s.z;
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z, r.m[3] = 0;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z, r.m[7] = 0;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z, r.m[11] = 0;
    r.m[12] = p.x, r.m[13] = p.y, r.m[14] = p.z, r.m[15] = 1;
    return r;
}

Mat4 Mat4::inversePose(Vec3 p, Quat q) {
    const Quat inv = q.inverse();
    const Vec3 x = inv * Vec3(1, 0, 0);
    const Vec3 y = inv * Vec3(0, 1, 0);
    const Vec3 z = inv * Vec3(0, 0, 1);
    // Rotating -p by the inverse makes p itself land on the origin. Scale is not undone here.
    const Vec3 t = inv * (-p);
    Mat4 r;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
}

Mat4 Mat4::perspective(float fovY, float aspect, float n, float f) {
    // fovY is the full angle in degrees, so pi / 360 gives half of it in radians: 90 degrees gives
    // t = 1.
    const float t = 1.0f / std::tan(fovY * 3.14159265f / 360.0f);
    Mat4 r;
    r.m[0] = t / aspect;
    r.m[5] = t;
    r.m[10] = (f + n) / (f - n);
    // Puts view z into w, so visible points lie along +z. With n = 1 and f = 3, z = 1 ends at
    // depth -1 and z = 3 at 1.
    r.m[11] = 1;
    r.m[14] = -2 * f * n / (f - n);
    r.m[15] = 0;
    return r;
}

Mat4 Mat4::orthographic(float hw, float hh, float n, float f) {
    Mat4 r;
    r.m[0] = 1 / hw;
    r.m[5] = 1 / hh;
    r.m[10] = 2 / (f - n);
    r.m[14] = -(f + n) / (f - n);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k)
                s += at(row, k) * o.at(k, c);
            r.at(row, c) = s;
        }
    return r;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    float x = at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3);
    float y = at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3);
    float z = at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3);
    float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
    // Projections need the divide. At w = 0 there is no finite point, so the coordinates come back
    // undivided.
    if (w != 0 && w != 1) return {x / w, y / w, z / w};
    return {x, y, z};
}

}  // namespace grit::render
