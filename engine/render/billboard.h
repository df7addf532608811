#pragma once
// The billboard component: a flat coloured quad, facing the camera or lying in its object's plane.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit::render {

/// A flat coloured quad (impact marks, markers): facing the camera, or lying in its object's
/// xy plane when `faceCamera` is off.
class Billboard : public Component {
  public:
    Vec2 size{0.3f, 0.3f};
    Color color = Color::white();
    bool faceCamera = true;
    /// Soft round edge instead of a square.
    bool round = false;

    static void reflect(TypeBuilder<Billboard>& t);
    void onEnabled() override;
    void onDisabled() override;
};

}  // namespace grit::render
