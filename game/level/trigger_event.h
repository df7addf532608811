#pragma once
// The start of an attack from the air: the player entering the volume is told what comes, and
// two seconds later the helicopter and the first enemy are switched on. It fires once.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class TriggerEvent : public grit::Component {
  public:
    /// Seconds between the prompt and the attackers.
    static constexpr double kAttackDelay = 2;

    grit::Ref<grit::SceneObject> helicopter;
    grit::Ref<grit::SceneObject> firstEnemy;
    /// Prompt shown on entry.
    std::string instruction;

    void onTriggerEnter(grit::Collider& other) override;
    bool triggered() const { return isTrigger; }

    static void reflect(grit::TypeBuilder<TriggerEvent>& t) {
        t.field("helicopter", &TriggerEvent::helicopter)
            .field("firstEnemy", &TriggerEvent::firstEnemy)
            .field("instruction", &TriggerEvent::instruction);
    }

  private:
    grit::Sequence Arrive();
    bool isTrigger = false;
};

}  // namespace game
