#include "game/ai/demo/register_demo.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/ai/demo/death_demo_script.h"
#include "game/ai/demo/flag_attack.h"
#include "game/ai/demo/shoot.h"

namespace game {

void registerAiDemoTypes(grit::TypeRegistry& types) {
    types.add<DeathDemoScript>("DeathDemoScript");
    types.add<FlagAttack>("FlagAttack");
    types.add<Shoot>("Shoot");
}

}  // namespace game
