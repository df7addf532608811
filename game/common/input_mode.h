#pragma once
// Whether the player is playing by touch: always on a phone build (--mobile), else whenever the
// last input was a touch; a key, a mouse button or motion, the wheel or a pad brings the desktop
// controls back. It lives as long as the engine, so a finger that pressed the menu's buttons
// finds the touch HUD in the level it opened.
#include "engine/core/system.h"

namespace grit {
class Engine;
}

namespace game {

class InputMode : public grit::EngineSystem {
  public:
    /// The engine's tracker, added on first use (after the input system, whose events it reads).
    static InputMode& of(grit::Engine& engine);

    /// Touch controls whatever the input (--mobile).
    bool forceTouch = false;

    bool touch() const { return forceTouch || lastWasTouch_; }
    bool lastWasTouch() const { return lastWasTouch_; }

    void beginFrame(grit::Engine& engine) override;

  private:
    bool lastWasTouch_ = false;
};

}  // namespace game
