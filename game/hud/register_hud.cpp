/*
 * Adds the HUD's component types to the caller's type registry, each under a string equal to its
 * class name; a new one needs its header included here and a line in the function below.
 */
#include "game/hud/register_hud.h"

#include "engine/core/reflection.h"
#include "game/hud/common_on_screen_control.h"
#include "game/hud/crosshair.h"
#include "game/hud/cutout_mask.h"
#include "game/hud/fps_counter.h"
#include "game/hud/game_manager_and_ui.h"
#include "game/hud/key_hints.h"
#include "game/hud/mobile_hud_animation.h"
#include "game/hud/pixel_quality_scale.h"
#include "game/hud/player_health_bar.h"
#include "game/hud/settings_panel.h"
#include "game/hud/shot_direction.h"
#include "game/hud/text_animation.h"
#include "game/hud/touch_layout.h"

namespace game {

// The strings are written apart from the template arguments, so renaming a class leaves its
// registered name as it was, and the two have to be kept in step by hand.
void registerHudTypes(grit::TypeRegistry& types) {
    types.add<Crosshair>("Crosshair");
    types.add<PlayerHealthBar>("PlayerHealthBar");
    types.add<ShotDirection>("ShotDirection");
    types.add<TextAnimation>("TextAnimation");
    types.add<GameManagerAndUI>("GameManagerAndUI");
    types.add<MobileHUDAnimation>("MobileHUDAnimation");
    types.add<PixelQualityScale>("PixelQualityScale");
    types.add<FPSCounter>("FPSCounter");
    types.add<CutoutMask>("CutoutMask");
    types.add<CommonOnScreenControl>("CommonOnScreenControl");
    types.add<KeyHints>("KeyHints");
    types.add<TouchLayout>("TouchLayout");
    types.add<SettingsPanel>("SettingsPanel");
}

}  // namespace game
