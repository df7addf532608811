#pragma once
// The stunt-mode gate: a vehicle driving in raises the gate's scene event and becomes the
// vehicle the stunt mode moves; driving out hides the stunt prompt.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/bound_call.h"

namespace game {

class TriggerEventPlayer : public grit::Component {
  public:
    /// Calls run when a vehicle enters (the place to show the stunt-mode prompt).
    std::vector<grit::BoundCall> triggerEnter;

    void onTriggerEnter(grit::Collider& other) override;
    void onTriggerExit(grit::Collider& other) override;

    static void reflect(grit::TypeBuilder<TriggerEventPlayer>& t) {
        t.field("triggerEnter", &TriggerEventPlayer::triggerEnter);
    }
};

}  // namespace game
