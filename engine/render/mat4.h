#pragma once
// Column-major 4x4 matrices for the GPU. World frame: x right, y up, z forward (left-handed);
// clip space is GL's (z in -1..1).
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace grit::render {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    /// Translation × rotation × scale.
    static Mat4 trs(Vec3 position, Quat rotation, Vec3 scale);
    /// Inverse of a rotation-and-translation pose (cameras, lights).
    static Mat4 inversePose(Vec3 position, Quat rotation);
    /// Vertical field of view in degrees; looks along +z.
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    /// Box [-halfW, halfW] × [-halfH, halfH] × [nearZ, farZ] along +z.
    static Mat4 orthographic(float halfW, float halfH, float nearZ, float farZ);

    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
};

}  // namespace grit::render
