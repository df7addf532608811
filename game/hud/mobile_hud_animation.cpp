// The touch controls' pressed look, blended on real time.
#include "game/hud/mobile_hud_animation.h"

#include "engine/core/engine.h"
#include "engine/math/math.h"

namespace game {

void MobileHUDAnimation::onFirstFrame() {
    _runbuttonimage = RunButton;
    if (const JoystickVirtual* stick = Joystick.get()) _joystickimage = stick->JoystickImage;
    if (MobileButtons.empty()) {
        std::vector<ButtonVirtual*> found;
        object().getComponentsInChildren(found, true);
        for (ButtonVirtual* b : found)
            MobileButtons.emplace_back(b);
    }
    // Adds one entry per button, an empty one where the button is gone, because `onFrame` reads
    // both lists with the same index.
    ImageButtons.clear();
    for (const grit::Ref<ButtonVirtual>& b : MobileButtons) {
        const ButtonVirtual* button = b.get();
        ImageButtons.emplace_back(button ? button->object().getComponent<grit::Image>() : nullptr);
    }
}

// Moves by the share `f` of the remaining gap, so the change slows as it nears its target. With
// `f` at 0.06, a press takes the scale from 1 to 1.009 on the first frame. Scale is read from x
// and written to all three axes.
void MobileHUDAnimation::blend(grit::Image& image, bool pressed, float f) const {
    image.color = grit::lerp(image.color, pressed ? PressedColor : NormalColor, f);
    grit::SceneObject& o = image.object();
    const float s = grit::lerp(o.localScale().x, pressed ? PressedScale : NormalScale, f);
    o.setLocalScale({s, s, s});
}

void MobileHUDAnimation::onFrame() {
    // At speed 3 a frame of 0.02 s gives 0.06. A stall of 0.5 s would give 1.5, and the clamp
    // stops it at 1, so the blend lands on its target without overshooting.
    const float f =
        grit::clamp01(SimulationSpeed * static_cast<float>(engine().time().unscaledDeltaTime));
    const grit::Image* pickup = PickupButton.get();
    // Buttons without an image are passed over, and so is the one whose image is the pick-up
    // button's.
    for (size_t i = 0; i < MobileButtons.size(); ++i) {
        const ButtonVirtual* b = MobileButtons[i].get();
        grit::Image* image = ImageButtons[i].get();
        // The run buttons scale back like the others: one rule for every button.
        if (b && image && image != pickup) blend(*image, b->IsPressedVisual, f);
    }
    const JoystickVirtual* stick = Joystick.get();
    if (grit::Image* knob = _joystickimage.get(); knob && stick) blend(*knob, stick->IsPressed, f);
}

void MobileHUDAnimation::reflect(grit::TypeBuilder<MobileHUDAnimation>& t) {
    using T = MobileHUDAnimation;
    t.field("SimulationSpeed", &T::SimulationSpeed)
        .field("NormalColor", &T::NormalColor)
        .field("PressedColor", &T::PressedColor)
        .field("NormalScale", &T::NormalScale)
        .field("PressedScale", &T::PressedScale)
        .field("Joystick", &T::Joystick)
        .field("RunButton", &T::RunButton)
        .field("RunButtonRight", &T::RunButtonRight)
        .field("PickupButton", &T::PickupButton);
}

}  // namespace game
