/*
 * Keeps one manager across scene loads, holding the selected level and the list of living enemies.
 * The stored level is read by the first frame or by ensure(), whichever comes first, and a flag
 * turns later reads into no-ops. Other code reaches the manager through ensure(), which creates
 * one if needed.
 */
#include "game/flow/game_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/flow/progress/progress_store.h"

namespace game {

void GameManager::onCreated() {
    if (GameManager* existing = Instance.get(); existing && existing != this) {
        // A menu scene loaded again brings a second manager: it goes, unread.
        engine().destroy(object());
        return;
    }
    Instance = this;
    object().keepAcrossLoads();
}

void GameManager::onFirstFrame() {
    readStoredLevel();
}

void GameManager::onFrame() {
    std::erase_if(EnemiesAlive, [](const grit::Ref<grit::SceneObject>& e) { return !e; });
}

void GameManager::readStoredLevel() {
    // Without this check a later ensure() would overwrite a level changed in memory with the
    // stored one.
    if (levelRead_) return;
    levelRead_ = true;
    Level_Selected = ProgressStore::getInt(engine(), keys::Levels);
    // Only the low end is corrected: 20 and above stays as it is, since campaignComplete() takes
    // it as a finished campaign.
    if (Level_Selected < 0) {
        grit::log::warning("Stored level " + std::to_string(Level_Selected) +
                           " is negative; playing level 0");
        Level_Selected = 0;
    }
}

GameManager& GameManager::ensure(grit::Engine& engine) {
    GameManager* gm = Instance.get();
    if (!gm) {
        grit::log::warning("No GameManager in this run: making one (started without the menu?)");
        gm = &engine.createObject("GameManager").addComponent<GameManager>();
    }
    // Callers may need the level before the new manager's first frame.
    gm->readStoredLevel();
    return *gm;
}

void GameManager::Change_Scene(grit::Engine& engine, const std::string& SceneName) {
    engine.requestLoad(SceneName);
}

}  // namespace game
