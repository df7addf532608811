// Registering the scripted mission characters of the chase and the flight.
#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/ai/ai_distance.h"
#include "game/ai/ai_movement.h"
#include "game/ai/handle_ai.h"
#include "game/ai/register_ai.h"

namespace game {

void registerChaseAndFleeTypes(grit::TypeRegistry& types) {
    types.add<HandleAi>("HandleAi");
    types.add<AI_Distance>("AI_Distance");
    types.add<AI_Movement>("AI_Movement");
}

}  // namespace game
