#include "game/level/trigger_event.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/objective_handler.h"
#include "game/level/volume_entrant.h"

namespace game {

void TriggerEvent::onTriggerEnter(grit::Collider& other) {
    // The flag is set only when the attackers come: an entry during the wait starts again, and
    // switching them on twice changes nothing.
    if (!entrantTagged(other, tags::Player) || isTrigger) return;
    startSequence(Arrive(), "Arrive");
}

grit::Sequence TriggerEvent::Arrive() {
    ObjectiveHandler::ShowPrompt(instruction);
    co_await grit::wait::seconds(kAttackDelay);
    grit::log::info("active");
    widgets::setActive(helicopter, true);
    widgets::setActive(firstEnemy, true);
    isTrigger = true;
}

}  // namespace game
