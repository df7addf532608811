/*
 * Hands the game flow components to the engine's type registry, pairing a C++ class with a string
 * name in each call. The strings are separate from the class identifiers, so renaming a class
 * leaves its registered name as it was.
 */
#include "game/flow/register_flow.h"

#include "engine/core/engine.h"
#include "engine/core/reflection.h"
#include "game/flow/check_levels.h"
#include "game/flow/countdowns.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/loading_bar.h"
#include "game/flow/main_menu_handler.h"
#include "game/flow/objective_handler.h"
#include "game/flow/sound_manager.h"
#include "game/flow/ui_fade.h"
#include "game/flow/ui_manager.h"

namespace game {

// A component added to the game flow needs its own line here to be registered by this function.
void registerFlowTypes(grit::TypeRegistry& types) {
    types.add<GameManager>("GameManager");
    types.add<MainMenuHandler>("MainMenuHandler");
    types.add<GamePlayHandler>("GamePlayHandler");
    types.add<Check_Levels>("Check_Levels");
    types.add<UIManager>("UIManager");
    types.add<UI_Fade>("UI_Fade");
    types.add<ObjectiveHandler>("ObjectiveHandler");
    types.add<GamePlayTimer>("GamePlayTimer");
    types.add<TriggerInstruction>("TriggerInstruction");
    types.add<LoadingBar>("LoadingBar");
    types.add<SoundManager>("SoundManager");
    types.add<SceneMusic>("SceneMusic");
}

}  // namespace game
