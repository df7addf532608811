#pragma once
// A scene event raised when its object goes away during play (switched off or destroyed, not
// switched off with its level group at the start or with the scene): a prop's end can move the
// mission on, e.g. a destroyed counter calling GamePlayHandler.Level4_function.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/bound_call.h"

namespace game {

class DisableEvent : public grit::Component {
  public:
    /// Run in order when the object goes away during play.
    std::vector<grit::BoundCall> calls;

    void onDisabled() override;

    static void reflect(grit::TypeBuilder<DisableEvent>& t) {
        t.field("calls", &DisableEvent::calls);
    }
};

}  // namespace game
