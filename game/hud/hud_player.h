#pragma once
// How a HUD widget finds the player it shows: its own reference field first, else the object
// tagged "Player". While there is none it looks again once a second and warns once.
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class ThirdPersonController;

class HudPlayerLink {
  public:
    /// The player for `owner`, filling `field` when the tag lookup finds one; null when none.
    ThirdPersonController* resolve(grit::Component& owner, grit::Ref<ThirdPersonController>& field,
                                   std::string_view widget);

    /// Seconds (real time) between lookups while no player is found.
    static constexpr double kRetrySeconds = 1.0;

  private:
    double nextLookup_ = 0;
    bool warned_ = false;
};

/// The controller on (or above) the first active object tagged "Player", or null.
ThirdPersonController* findTaggedPlayer(const grit::Engine& engine);

}  // namespace game
