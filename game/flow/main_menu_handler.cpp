/*
 * Sets up the save record when the menu scene starts and turns the mode buttons into delayed scene
 * loads. A mode button shows the loading panel, sets WaveMode on the lasting GameManager so the
 * next scene can read it, then schedules ChangeScene or ChangeScene2 by name. Those strings have
 * to stay equal to the names registered in reflect().
 */
#include "game/flow/main_menu_handler.h"

#include <memory>

#include "engine/core/engine.h"
#include "game/common/scene_names.h"
#include "game/common/widgets.h"
#include "game/flow/game_manager.h"
#include "game/flow/progress/tova_save_load.h"

namespace game {

void MainMenuHandler::onCreated() {
    Instance = this;
    // Replaced before loading, so members the file lacks get their defaults, not values left from
    // an earlier menu visit.
    SaveData::Instance = std::make_unique<SaveData>();
    Tova_SaveLoad::LoadProgress(engine());
}

void MainMenuHandler::ClassicMode() {
    widgets::setActive(LoadingPanel, true);
    GameManager& gm = GameManager::ensure(engine());
    gm.WaveMode = false;
    const int level = gm.Level_Selected;
    callLater(level < 16 ? "ChangeScene" : "ChangeScene2", kLoadingDelay);
}

void MainMenuHandler::ZombieMod() {
    widgets::setActive(LoadingPanel, true);
    GameManager::ensure(engine()).WaveMode = true;
    callLater("ChangeScene2", kLoadingDelay);
}

void MainMenuHandler::OnClickGunSelection() {
    widgets::setActive(GunPanel, true);
    widgets::setActive(mainMenu, false);
}

void MainMenuHandler::MainMenu() {
    widgets::setActive(mainMenu, true);
    widgets::setActive(GunPanel, false);
}

void MainMenuHandler::ChangeScene() {
    GameManager::Change_Scene(engine(), scenes::GamePlay);
}

void MainMenuHandler::ChangeScene2() {
    GameManager::Change_Scene(engine(), scenes::OperationMode);
}

}  // namespace game
