#pragma once
// An enemy that comes from no pool (the helicopter's) is put on the live-enemy list when it is
// switched on, so the wave mode counts it like the spawned ones; its death takes it off again.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class LiveEnemy : public grit::Component {
  public:
    void onEnabled() override;

    static void reflect(grit::TypeBuilder<LiveEnemy>&) {}
};

}  // namespace game
