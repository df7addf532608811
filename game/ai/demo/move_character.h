#pragma once
// A keyboard-driven stand-in character for trying agents out: the movement axes slide it over
// flat ground at a fixed height, the held key faces it, and its clip runs while it moves.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace grit {
class Animator;
}

namespace game {

class MoveCharacter : public grit::Component {
  public:
    float playerSpeed = 5;
    /// Hide and lock the pointer while it runs.
    bool lockCursor = true;
    /// The height its feet are held at (the demo floor's top).
    float groundHeight = -1.75f;

    void onFirstFrame() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<MoveCharacter>& t) {
        t.field("playerSpeed", &MoveCharacter::playerSpeed)
            .field("lockCursor", &MoveCharacter::lockCursor)
            .field("groundHeight", &MoveCharacter::groundHeight);
    }

  private:
    grit::Ref<grit::Animator> anim;
};

}  // namespace game
