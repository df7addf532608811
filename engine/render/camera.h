#pragma once
// The camera component: view settings and the mapping between world points and pixels.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit::render {

/// Looks along its object's +z. The live camera with the highest `depth` draws the frame.
class Camera : public Component {
  public:
    /// Vertical, degrees.
    float fieldOfView = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    Color clearColor{0.22f, 0.32f, 0.45f, 1};
    int depth = 0;
    /// Linear fog by distance from the camera, from `fogStart` (none) to `fogEnd` (full).
    bool fog = false;
    Color fogColor{0.6f, 0.66f, 0.72f, 1};
    float fogStart = 40;
    float fogEnd = 200;

    static void reflect(TypeBuilder<Camera>& t);
    void onEnabled() override;
    void onDisabled() override;

    /// Pixel position (top-left origin) of a world point on a `width` × `height` target, and in z
    /// its distance along the view; z < 0 is behind the camera.
    Vec3 worldToScreen(Vec3 world, int width, int height) const;
    /// The ray from the camera through a pixel: origin on the near plane, unit direction.
    void screenRay(Vec2 pixel, int width, int height, Vec3& origin, Vec3& direction) const;
};

}  // namespace grit::render
