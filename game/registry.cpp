#include "game/registry.h"

#include "engine/core/reflection.h"

namespace game {

void registerGameTypes(grit::TypeRegistry& types) { (void)types; }

}  // namespace game
