#pragma once
// The pressed look of the touch controls: each on-screen button's image (and the stick's knob)
// blends towards a pressed colour and scale while held and back when let go. It runs on real
// time, so the controls answer in a pause and in slow motion too.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/color.h"
#include "engine/ui/image.h"
#include "game/player/input/button_virtual.h"
#include "game/player/input/joystick_virtual.h"

namespace game {

class MobileHUDAnimation : public grit::Component {
  public:
    /// Blend rate of colour and scale, per second.
    float SimulationSpeed = 3;
    grit::Color NormalColor{1, 1, 1, 0.5f};
    grit::Color PressedColor{1, 1, 1, 1};
    float NormalScale = 1;
    float PressedScale = 1.15f;
    /// The movement stick, whose knob is animated.
    grit::Ref<JoystickVirtual> Joystick;
    /// The images of the two run buttons and of the pick-up button (which keeps its own look).
    grit::Ref<grit::Image> RunButton, RunButtonRight, PickupButton;

    void onFirstFrame() override;
    void onFrame() override;

    /// The buttons animated, and their images at the same index.
    const std::vector<grit::Ref<ButtonVirtual>>& buttons() const { return MobileButtons; }
    const std::vector<grit::Ref<grit::Image>>& images() const { return ImageButtons; }

    static void reflect(grit::TypeBuilder<MobileHUDAnimation>& t);

  private:
    void blend(grit::Image& image, bool pressed, float f) const;

    grit::Ref<grit::Image> _runbuttonimage, _joystickimage;
    std::vector<grit::Ref<ButtonVirtual>> MobileButtons;
    std::vector<grit::Ref<grit::Image>> ImageButtons;
};

}  // namespace game
