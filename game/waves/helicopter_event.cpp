/*
 * Runs a timed reveal as a coroutine: ActiveEvent shows the rope and returns, while bringEnemies
 * switches the enemies on between waits.
 */
#include "game/waves/helicopter_event.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/widgets.h"

namespace game {

void HelicopterEvent::reflect(grit::TypeBuilder<HelicopterEvent>& t) {
    t.field("rope", &HelicopterEvent::rope)
        .field("enemies", &HelicopterEvent::enemies)
        .method("ActiveEvent", &HelicopterEvent::ActiveEvent);
}

void HelicopterEvent::ActiveEvent() {
    widgets::setActive(rope, true);
    grit::log::info("Helicopter event: the rope is down");
    startSequence(bringEnemies(), "BringEnemies");
}

grit::Sequence HelicopterEvent::bringEnemies() {
    for (size_t i = 0; i < 4; ++i) {
        co_await grit::wait::seconds(kWaits[i]);
        // With fewer than four enemies the waits still run in full, so the rope always hangs for
        // 31 seconds.
        if (i < enemies.size()) widgets::setActive(enemies[i], true);
    }
    widgets::setActive(rope, false);
}

}  // namespace game
