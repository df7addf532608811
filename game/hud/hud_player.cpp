/*
 * Finds the player a HUD widget shows and keeps a widget without one from searching by tag on
 * every frame. A filled reference is returned at once; otherwise a tag search runs once the retry
 * time has come, and its result goes into the widget's own field, so later calls take the short
 * path.
 */
#include "game/hud/hud_player.h"

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/player/third_person_controller.h"

namespace game {

ThirdPersonController* findTaggedPlayer(const grit::Engine& engine) {
    std::vector<grit::SceneObject*> tagged;
    engine.findAllWithTag("Player", tagged);
    for (grit::SceneObject* o : tagged)
        if (auto* p = o->getComponentInParent<ThirdPersonController>()) return p;
    return nullptr;
}

ThirdPersonController* HudPlayerLink::resolve(grit::Component& owner,
                                              grit::Ref<ThirdPersonController>& field,
                                              std::string_view widget) {
    if (ThirdPersonController* p = field.get()) return p;
    const double now = owner.engine().time().unscaledTime;
    if (now < nextLookup_) return nullptr;
    // Set before the search, so a miss waits too: one at 10.0 s blocks the next search until 11.0
    // s.
    nextLookup_ = now + kRetrySeconds;
    if (ThirdPersonController* p = findTaggedPlayer(owner.engine())) {
        field = p;
        return p;
    }
    if (!warned_) {
        warned_ = true;
        grit::log::warning(std::string(widget) + " on '" + owner.object().name() +
                           "': no player (no reference set and no object tagged \"Player\"); "
                           "hidden until one appears");
    }
    return nullptr;
}

}  // namespace game
