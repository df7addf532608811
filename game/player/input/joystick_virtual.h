#pragma once
// The touch HUD's movement stick: a finger pressed on it and dragged deflects the knob inside
// the base; the deflection (x right, z up, length at most 1) is the movement input. At rest it
// reports the engine's axis instead, so a keyboard or pad still moves the character.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handler.h"

namespace game {

class JoystickVirtual : public grit::Component, public grit::PointerHandler {
  public:
    /// Knob travel as a fraction of the base's size.
    float JoystickMaxDistance = 0.45f;
    /// The stick's base: drags are measured across its rectangle.
    grit::Ref<grit::Image> BackgroundImage;
    /// The knob, moved inside the base.
    grit::Ref<grit::Image> JoystickImage;
    /// A pointer is on the stick.
    bool IsPressed = false;

    void onPointerDown(const grit::PointerEvent& e) override;
    void onDrag(const grit::PointerEvent& e) override;
    void onPointerUp(const grit::PointerEvent& e) override;
    void onDisabled() override;

    /// The stick's deflection to the right, or `engineAxis` while it is at rest.
    float Horizontal(float engineAxis) const {
        return _inputVector.x != 0 ? _inputVector.x : engineAxis;
    }
    /// The stick's deflection upwards, or `engineAxis` while it is at rest.
    float Vertical(float engineAxis) const {
        return _inputVector.z != 0 ? _inputVector.z : engineAxis;
    }
    /// (x, 0, z): x right, z up, length at most 1.
    grit::Vec3 inputVector() const { return _inputVector; }
    /// Deflects the stick as a drag to that screen point would.
    void dragTo(grit::Vec2 screen);

    static void reflect(grit::TypeBuilder<JoystickVirtual>& t);

  private:
    void reset();
    grit::Vec3 _inputVector;
};

}  // namespace game
