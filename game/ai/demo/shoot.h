#pragma once
// A sample shot for a cover shooter without a real gun: its attack event calls ShootTarget,
// which plays the shot and draws a line from the gun to the point the shooter aims at for a
// fifth of a second.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/color.h"

namespace grit {
class AudioSource;
namespace render {
class LineRenderer;
}
}  // namespace grit

namespace game {

class CoverShooterBehaviour;
class VigilAI;

class Shoot : public grit::Component {
  public:
    static constexpr double kLineTime = 0.2;

    /// The line drawn; the one on this object when empty.
    grit::Ref<grit::render::LineRenderer> lr;
    grit::Ref<VigilAI> vigil;
    grit::Ref<CoverShooterBehaviour> coverShooter;
    grit::Ref<grit::SceneObject> gun;
    /// Colour of the shot's line.
    grit::Color shootMaterial{1, 0.85f, 0.4f, 1};
    grit::Ref<grit::AudioSource> gunShot;

    void onFirstFrame() override;
    void ShootTarget();
    /// Hides the line (called by name after a shot).
    void HideLine();

    static void reflect(grit::TypeBuilder<Shoot>& t);
};

}  // namespace game
