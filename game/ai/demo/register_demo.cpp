/*
 * Adds the demo components to the type registry, each under a string equal to its class name.
 * registerAiTypes calls this as one step of registering the agent's types.
 */
#include "game/ai/demo/register_demo.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/ai/demo/change_state.h"
#include "game/ai/demo/click_to_distract.h"
#include "game/ai/demo/death_demo_script.h"
#include "game/ai/demo/drop_cube.h"
#include "game/ai/demo/flag_attack.h"
#include "game/ai/demo/health_ui.h"
#include "game/ai/demo/move_character.h"
#include "game/ai/demo/play_hit_sound.h"
#include "game/ai/demo/shoot.h"
#include "game/ai/demo/turn_invisible.h"

namespace game {

// The name is passed apart from the class, so renaming a class does not change the name it is
// registered under.
void registerAiDemoTypes(grit::TypeRegistry& types) {
    types.add<DeathDemoScript>("DeathDemoScript");
    types.add<FlagAttack>("FlagAttack");
    types.add<Shoot>("Shoot");
    types.add<ChangeState>("ChangeState");
    types.add<DropCube>("DropCube");
    types.add<HealthUI>("HealthUI");
    types.add<ClickToDistract>("ClickToDistract");
    types.add<PlayHitSound>("PlayHitSound");
    types.add<MoveCharacter>("MoveCharacter");
    types.add<TurnInvisible>("TurnInvisible");
}

}  // namespace game
