#pragma once
// Reports the player entering and leaving a door's volume in the log.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class DoorTrigger : public grit::Component {
  public:
    void onTriggerEnter(grit::Collider& other) override;
    void onTriggerExit(grit::Collider& other) override;
};

}  // namespace game
