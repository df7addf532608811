// The camera component: view settings and the mapping between world points and pixels.
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace grit::render {

// Each string is registered separately from the member it points at, so renaming a member does not
// rename its field.
void Camera::reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clearColor", &Camera::clearColor)
        .field("depth", &Camera::depth)
        .field("fog", &Camera::fog)
        .field("fogColor", &Camera::fogColor)
        .field("fogStart", &Camera::fogStart)
        .field("fogEnd", &Camera::fogEnd);
}
void Camera::onEnabled() {
    if (auto* s = engine().system<RenderSystem>()) s->add(*this);
}
void Camera::onDisabled() {
    if (auto* s = engine().system<RenderSystem>()) s->remove(*this);
}

// The tangent of half the vertical angle scales both axes, and the aspect ratio widens x. At 60
// degrees on 800 × 600, local (0, 0, 10) lands on (400, 300). Behind the camera the division by a
// negative z mirrors x and y, so check z before using them.
Vec3 Camera::worldToScreen(Vec3 world, int width, int height) const {
    const SceneObject& o = object();
    const Vec3 local = o.rotation().inverse() * (world - o.position());
    const float t = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 3.14159265f / 360.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    const float z = local.z;
    // Only the divisor is nudged away from zero; the returned z stays exact.
    const float depth = std::fabs(z) < 1e-6f ? 1e-6f : z;
    const float nx = local.x / (depth * t * aspect);
    const float ny = local.y / (depth * t);
    return {(nx * 0.5f + 0.5f) * static_cast<float>(width),
            (0.5f - ny * 0.5f) * static_cast<float>(height), z};
}

void Camera::screenRay(Vec2 pixel, int width, int height, Vec3& origin, Vec3& direction) const {
    const SceneObject& o = object();
    const float t = std::tan(std::clamp(fieldOfView, 1.0f, 179.0f) * 3.14159265f / 360.0f);
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
    const float nx = pixel.x / static_cast<float>(std::max(1, width)) * 2 - 1;
    const float ny = 1 - pixel.y / static_cast<float>(std::max(1, height)) * 2;
    // With z at 1, scaling this vector by nearClip puts the origin at that depth along the view,
    // even for corner pixels. Pixel (0, 0) gives nx = -1 and ny = 1, the top-left corner.
    const Vec3 local = Vec3(nx * t * aspect, ny * t, 1);
    direction = (o.rotation() * local).normalized();
    origin = o.position() + o.rotation() * (local * std::max(1e-3f, nearClip));
}

}  // namespace grit::render
