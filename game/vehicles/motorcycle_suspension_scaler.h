#pragma once
// Keeps a motorcycle's visible fork (or any strut) joined to its wheel: after the frame's
// updates it turns the strut towards the wheel model, stretches it along its own z to the
// wheel's distance, and can place the wheel model where the wheel collider says, shifted along
// the handlebar.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace grit {
class WheelCollider;
}

namespace game {

class MotorcycleSuspensionScaler : public grit::Component {
  public:
    /// The wheel model the strut points at; nothing happens without it.
    grit::Ref<grit::SceneObject> WheelTarget;
    /// Stretch the strut to the wheel's distance.
    bool Scale = true;
    /// Factor from distance to the strut's z scale.
    float LenghtOffset = 0;
    /// The stretch stops growing at this scale; 0 means no limit.
    float MaxDistance = 0;
    bool LookAt = true;
    /// Point from the strut to the wheel instead of from the wheel to the strut.
    bool InvertLookAt = false;
    /// Height added to the aiming direction along the strut's up.
    float HeightOffset = 0;
    /// The wheel collider whose pose places the wheel model.
    grit::Ref<grit::WheelCollider> WheelColliderTarget;
    /// The axis along which the wheel model is shifted.
    grit::Ref<grit::SceneObject> HandleBarForwardDirection;
    /// Length of that shift.
    float Offset = 0.1f;

    void onLateFrame() override;

    static void reflect(grit::TypeBuilder<MotorcycleSuspensionScaler>& t);
};

}  // namespace game
