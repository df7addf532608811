#pragma once
// On a vehicle: touching a marker volume tagged "win" removes the marker, shows the completion
// banner and stops the vehicle dead (its body turns kinematic); one tagged "lose" shows the
// failure banner.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class VehicleTrigger : public grit::Component {
  public:
    void onTriggerEnter(grit::Collider& other) override;
    /// What touching `marker` does, by its tag.
    void touched(grit::SceneObject& marker);

    static void reflect(grit::TypeBuilder<VehicleTrigger>&) {}

  private:
    bool warnedNoBody_ = false;
    bool warnedNoManager_ = false;
};

}  // namespace game
