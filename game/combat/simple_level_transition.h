#pragma once
// A volume that takes the player to another scene.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class SimpleLevelTransition : public grit::Component {
  public:
    void onTriggerEnter(grit::Collider& other) override;

    static void reflect(grit::TypeBuilder<SimpleLevelTransition>& t) {
        t.field("DesiredLevelName", &SimpleLevelTransition::DesiredLevelName);
    }

  private:
    /// The scene loaded when the player walks in.
    std::string DesiredLevelName = "Hub";
};

}  // namespace game
