/*
 * Adds the level components to the engine's type registry, each under a string name spelled
 * exactly like its C++ class. The caller owns the registry; this code only fills it and keeps no
 * state.
 */
#include "game/level/register_level.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/level/button_locked.h"
#include "game/level/check_player.h"
#include "game/level/check_point_script.h"
#include "game/level/counter_script.h"
#include "game/level/disable_event.h"
#include "game/level/door.h"
#include "game/level/door_trigger.h"
#include "game/level/hide_ui.h"
#include "game/level/hold_out_clock.h"
#include "game/level/level_trigger.h"
#include "game/level/mission_alarm.h"
#include "game/level/mission_fail_on_death.h"
#include "game/level/player_start_point.h"
#include "game/level/rotators.h"
#include "game/level/sci_fi_door.h"
#include "game/level/shoot_target_movement.h"
#include "game/level/stealth_mission.h"
#include "game/level/timed_removal.h"
#include "game/level/trigger_event.h"
#include "game/level/trigger_event_player.h"
#include "game/level/trigger_message_script.h"
#include "game/level/trigger_point.h"
#include "game/level/ui_menssenger_trigger.h"

namespace game {

// The names are plain strings, so renaming a class does not rename its entry. Odd spellings such
// as Particle_Distroy are part of the registered name and must stay in step with whatever looks
// the type up.
void registerLevelTypes(grit::TypeRegistry& types) {
    types.add<PlayerStartPoint>("PlayerStartPoint");
    types.add<MissionAlarm>("MissionAlarm");
    types.add<MissionFailOnDeath>("MissionFailOnDeath");
    // StealthMission schedules its own Fail by name, which relies on the method entry in its
    // reflect().
    types.add<StealthMission>("StealthMission");
    types.add<HoldOutClock>("HoldOutClock");
    // Trigger volumes that move a mission on.
    types.add<TriggerEvent>("TriggerEvent");
    types.add<TriggerPoint>("TriggerPoint");
    types.add<TriggerMessageScript>("TriggerMessageScript");
    // Despite the name, this one answers to vehicles, not to the player on foot.
    types.add<TriggerEventPlayer>("TriggerEventPlayer");
    types.add<LevelTrigger>("LevelTrigger");
    types.add<CheckPointScript>("CheckPointScript");
    types.add<CounterScript>("CounterScript");
    types.add<CheckPlayer>("CheckPlayer");
    types.add<ButtonLocked>("ButtonLocked");
    types.add<DisableEvent>("DisableEvent");
    // Doors and props.
    types.add<Door>("Door");
    types.add<Room_Door>("Room_Door");
    types.add<SciFiDoor>("SciFiDoor");
    types.add<DoorTrigger>("DoorTrigger");
    // It has no settings and declares no reflect() of its own, unlike the other two types from
    // timed_removal.h.
    types.add<Particle_Distroy>("Particle_Distroy");
    // Rotate1 and OrraTPSAutoRotator share rotators.h but run on different clocks, so they are not
    // interchangeable in a paused scene.
    types.add<Rotate1>("Rotate1");
    types.add<OrraTPSAutoRotator>("OrraTPSAutoRotator");
    types.add<AutoDestroy>("AutoDestroy");
    types.add<AutoDisable>("AutoDisable");
    types.add<HideUI>("HideUI");
    types.add<Enable_Disable>("Enable_Disable");
    types.add<UIMenssengerTrigger>("UIMenssengerTrigger");
    types.add<ShootTargetMovement>("ShootTargetMovement");
}

}  // namespace game
