#pragma once
// Four enemies that come down a rope one after another: ActiveEvent() (a scene event) shows the
// rope and brings them 1, 6, 16 and 31 seconds later; the rope goes with the last.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class HelicopterEvent : public grit::Component {
  public:
    /// Waits before each enemy, from the call or the one before.
    static constexpr double kWaits[4] = {1, 5, 10, 15};

    grit::Ref<grit::SceneObject> rope;
    /// The enemies, switched off until their turn; the first four come.
    std::vector<grit::Ref<grit::SceneObject>> enemies;

    void ActiveEvent();

    static void reflect(grit::TypeBuilder<HelicopterEvent>& t);

  private:
    grit::Sequence bringEnemies();
};

}  // namespace game
