/*
 * Writes a log line when a player-tagged collider enters or leaves the volume; other entrants are
 * ignored and no game state changes.
 */
#include "game/level/door_trigger.h"

#include "engine/core/log.h"
#include "game/common/scene_names.h"
#include "game/level/volume_entrant.h"

namespace game {

void DoorTrigger::onTriggerEnter(grit::Collider& other) {
    if (entrantTagged(other, tags::Player)) grit::log::info("player Enter the door trigger");
}

void DoorTrigger::onTriggerExit(grit::Collider& other) {
    if (entrantTagged(other, tags::Player)) grit::log::info("player Exithe door trigger");
}

}  // namespace game
