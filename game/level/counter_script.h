#pragma once
// A target that counts: every projectile entering it adds one kill-or-destroy to the level's
// count, and so does the target going away (switched off or destroyed) during play.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class CounterScript : public grit::Component {
  public:
    void onTriggerEnter(grit::Collider& other) override;
    void onDisabled() override;

  private:
    void count();
};

}  // namespace game
