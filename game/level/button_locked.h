#pragma once
// A lock that is shot open: each projectile entering it counts one street kill, and the lock
// is gone a second after the first.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class ButtonLocked : public grit::Component {
  public:
    void onTriggerEnter(grit::Collider& other) override;
};

}  // namespace game
