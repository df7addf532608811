#pragma once
// Keyboard shortcuts for trying an agent out: E sends it to the normal state, R to alert.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class VigilAI;

class ChangeState : public grit::Component {
  public:
    void onFirstFrame() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<ChangeState>&) {}

  private:
    grit::Ref<VigilAI> ai;
};

}  // namespace game
