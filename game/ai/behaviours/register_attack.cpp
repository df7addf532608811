#include "engine/core/reflection.h"
#include "game/ai/behaviours/register_behaviours.h"

namespace game {

void registerAttackBehaviour(grit::TypeRegistry&) {}

}  // namespace game
