#pragma once
// The line renderer component: a camera-facing ribbon through points.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit::render {

/// A camera-facing ribbon through its points (bullet trails, aim lines).
class LineRenderer : public Component {
  public:
    std::vector<Vec3> positions;
    float startWidth = 0.05f;
    float endWidth = 0.03f;
    Color startColor = Color::white();
    Color endColor = Color::white();
    /// Points are world positions; otherwise relative to the object.
    bool useWorldSpace = true;

    static void reflect(TypeBuilder<LineRenderer>& t);
    void onEnabled() override;
    void onDisabled() override;
    void setPosition(size_t index, Vec3 p) {
        if (index < positions.size()) positions[index] = p;
    }
};

}  // namespace grit::render
