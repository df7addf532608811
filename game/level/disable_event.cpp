/*
 * Runs the bound calls on disable, but only while duringPlay reports true.
 */
#include "game/level/disable_event.h"

#include "engine/core/engine.h"
#include "game/level/volume_entrant.h"

namespace game {

void DisableEvent::onDisabled() {
    if (duringPlay(engine())) grit::runBoundCalls(engine(), calls, object().name());
}

}  // namespace game
