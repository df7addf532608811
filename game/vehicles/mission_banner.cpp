/*
 * Switches its own banner object off, then starts the level's win.
 */
#include "game/vehicles/mission_banner.h"

#include "engine/core/engine.h"
#include "game/flow/ui_manager.h"

namespace game {

void MissionBanner::Continue() {
    object().setActive(false);
    UIManager::StartWinOnInstance();
}

}  // namespace game
