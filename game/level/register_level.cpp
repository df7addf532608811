#include "game/level/register_level.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/level/mission_alarm.h"
#include "game/level/mission_fail_on_death.h"
#include "game/level/player_start_point.h"

namespace game {

void registerLevelTypes(grit::TypeRegistry& types) {
    types.add<PlayerStartPoint>("PlayerStartPoint");
    types.add<MissionAlarm>("MissionAlarm");
    types.add<MissionFailOnDeath>("MissionFailOnDeath");
}

}  // namespace game
