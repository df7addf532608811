#pragma once
// Keeps an agent's first patrol point where the character stands, so its route starts from
// wherever it was placed (or carried).
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class VigilAI;

class SetWayPointToPosition : public grit::Component {
  public:
    void onFirstFrame() override;
    void onFrame() override;

    static void reflect(grit::TypeBuilder<SetWayPointToPosition>&) {}

  private:
    grit::Ref<VigilAI> vigil;
};

}  // namespace game
