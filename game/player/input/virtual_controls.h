#pragma once
// What the input system reads from the on-screen controls and the HUD manager. The touch HUD
// builds on these: its buttons set the three flags, its stick and look areas fill their values.
// Until a scene has them, every reference to them is empty and reads as "not pressed".
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/math/vec.h"

namespace game {

/// An on-screen button: held, pressed this frame, released this frame.
class ButtonVirtual : public grit::Component {
  public:
    bool IsPressed = false;
    bool IsPressedDown = false;
    bool IsPressedUp = false;
};

/// The on-screen movement stick. While its own value is zero it reports the engine axis.
class JoystickVirtual : public grit::Component {
  public:
    /// The stick's own deflection, each axis in [-1, 1].
    grit::Vec2 value;
    virtual float Horizontal(float engineAxis) const { return value.x != 0 ? value.x : engineAxis; }
    virtual float Vertical(float engineAxis) const { return value.y != 0 ? value.y : engineAxis; }
};

/// A look area: how far the finger on it moved this frame, in pixels.
class Touchfield : public grit::Component {
  public:
    grit::Vec2 TouchDist;
};

/// The HUD manager as the player's components see it: desktop or touch controls.
class GameManagerAndUI : public grit::Component {
  public:
    bool IsMobile = false;
};

}  // namespace game
