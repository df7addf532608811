#include "game/hud/register_hud.h"

#include "engine/core/reflection.h"
#include "game/hud/crosshair.h"
#include "game/hud/player_health_bar.h"
#include "game/hud/shot_direction.h"

namespace game {

void registerHudTypes(grit::TypeRegistry& types) {
    types.add<Crosshair>("Crosshair");
    types.add<PlayerHealthBar>("PlayerHealthBar");
    types.add<ShotDirection>("ShotDirection");
}

}  // namespace game
