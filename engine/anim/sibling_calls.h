#pragma once
// Calling the other components of an animator's object: root motion takers, IK pass handlers
// and animation event receivers.
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace grit::anim_detail {

/// Calls `call(c)` on each live component of `self`'s object that `wants(c)`, skipping `self`
/// unless `withSelf`. The list is re-read as it goes, so a component added by a call is called
/// too. Stops when `call` returns false; returns whether any component was called.
template <class Wants, class Call>
bool callSiblings(Component& self, bool withSelf, Wants&& wants, Call&& call) {
    const auto& comps = self.object().components();
    bool any = false;
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if ((!withSelf && c == &self) || !c->isLive() || !wants(*c)) continue;
        any = true;
        if (!call(*c)) break;
    }
    return any;
}

}  // namespace grit::anim_detail
