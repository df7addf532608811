#pragma once
// Keeps a gunman's hands on its rifle: in the animation's IK pass each hand is put on its grip
// point of the gun, whatever the clip does with the arms. The hands let go once the agent is
// dead.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class VigilAI;

class RifleGrip : public grit::Component {
  public:
    /// Grip points; the descendants named "GripRight" and "GripLeft" when empty.
    grit::Ref<grit::SceneObject> rightGrip;
    grit::Ref<grit::SceneObject> leftGrip;
    /// How firmly the hands follow the grips (0..1).
    float weight = 1;

    void onFirstFrame() override;
    void onIkPass(int layer) override;

    static void reflect(grit::TypeBuilder<RifleGrip>& t) {
        t.field("rightGrip", &RifleGrip::rightGrip)
            .field("leftGrip", &RifleGrip::leftGrip)
            .field("weight", &RifleGrip::weight);
    }

  private:
    grit::Ref<VigilAI> agent_;
};

}  // namespace game
