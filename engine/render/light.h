#pragma once
// The directional light component: colour, ambient and shadow settings.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit::render {

/// The one directional light: it shines along its object's +z.
class Light : public Component {
  public:
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    Color ambient{0.36f, 0.4f, 0.48f, 1};
    bool shadows = true;
    /// Shadows are drawn this far in front of the camera.
    float shadowDistance = 30;

    static void reflect(TypeBuilder<Light>& t);
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace grit::render
