// Composing local and world poses.
#include "engine/core/transform.h"

namespace grit {

namespace {
// A flattened axis has no inverse; 0 keeps infinities out of the result.
float safeInverse(float s) { return s == 0.0f ? 0.0f : 1.0f / s; }
}

Pose Pose::compose(const Pose& local) const {
    return {transformPoint(local.position), (rotation * local.rotation).normalized(),
            grit::scale(scale, local.scale)};
}

// Scale, then rotation, then offset; the inverse below undoes them in reverse. Unrotated at x 10
// with scale 2, local 3 maps to 16.
Vec3 Pose::transformPoint(Vec3 p) const { return position + rotation * grit::scale(scale, p); }

Vec3 Pose::inverseTransformPoint(Vec3 p) const {
    Vec3 local = rotation.inverse() * (p - position);
    return {local.x * safeInverse(scale.x), local.y * safeInverse(scale.y),
            local.z * safeInverse(scale.z)};
}

}  // namespace grit
