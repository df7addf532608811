#include "game/hud/register_hud.h"

#include "engine/core/reflection.h"
#include "game/hud/crosshair.h"
#include "game/hud/player_health_bar.h"
#include "game/hud/shot_direction.h"
#include "game/hud/text_animation.h"

namespace game {

void registerHudTypes(grit::TypeRegistry& types) {
    types.add<Crosshair>("Crosshair");
    types.add<PlayerHealthBar>("PlayerHealthBar");
    types.add<ShotDirection>("ShotDirection");
    types.add<TextAnimation>("TextAnimation");
}

}  // namespace game
