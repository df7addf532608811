#include "game/flow/game_play_handler.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_world.h"
#include "game/common/widgets.h"
#include "game/content/extra_mission.h"
#include "game/flow/check_levels.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"

namespace game {

void GamePlayHandler::onCreated() {
    if (!Instance) Instance = this;
    widgets::setActive(Environment, true);
}

void GamePlayHandler::onFirstFrame() {
    AIStart = false;
    // An extra mission plays its own level, not the story's.
    Levelno = playingExtraMission(engine()) ? 0 : GameManager::ensure(engine()).Level_Selected;
    ActiveLevel();
}

void GamePlayHandler::ActiveLevel() {
    GameManager& gm = GameManager::ensure(engine());
    // A scene without the wave mode ends a wave run (the pause panel's restart opens the story).
    if (!WaveArena) gm.WaveMode = false;
    widgets::setActive(WaveArena, gm.WaveMode);
    switchingLevels_ = true;
    if (gm.WaveMode) {
        grit::log::info("wave mode");
        for (const LevelInfo& entry : Levels)
            widgets::setActive(entry.Level, false);
        switchingLevels_ = false;
        if (auto* nav = engine().system<grit::NavWorld>()) nav->requestRebake();
        return;
    }
    for (size_t i = 0; i < Levels.size(); ++i) {
        if (static_cast<int>(i) == Levelno) {
            grit::log::info("level value" + std::to_string(Levelno));
            widgets::setActive(Levels[i].Level, true);
            CheckMission();
        } else {
            widgets::setActive(Levels[i].Level, false);
        }
    }
    switchingLevels_ = false;
    // The scene's navmesh was baked before the level groups were switched; the chosen
    // level's ground and walls join it now, so its agents start on the mesh.
    if (auto* nav = engine().system<grit::NavWorld>()) nav->requestRebake();
}

void GamePlayHandler::CheckMission() {
    // The first targets of story levels 0 to 4; an extra mission has none of them.
    if (Levelno < 0 || Levelno > 4 || playingExtraMission(engine())) return;
    Check_Levels* checks = Check_Levels::Instance.get();
    if (!checks) {
        grit::log::warning("Level " + std::to_string(Levelno) +
                           " has a first target, but the scene has no Check_Levels");
        return;
    }
    switch (Levelno) {
        case 0:
            checks->TargetNo1();
            break;
        case 1:
            checks->TargetNo2();
            break;
        case 2:
            checks->TargetNo3();
            break;
        case 3:
            checks->TargetNo4();
            break;
        case 4:
            checks->TargetNo5();
            break;
    }
}

void GamePlayHandler::Level4_function() {
    if (countDestroies == 2) UIManager::StartWinOnInstance();
}

const LevelInfo* GamePlayHandler::currentLevel() const {
    if (Levelno < 0 || static_cast<size_t>(Levelno) >= Levels.size()) return nullptr;
    return &Levels[static_cast<size_t>(Levelno)];
}

bool GamePlayHandler::missionTargetReached() const {
    const LevelInfo* level = currentLevel();
    return level && countDestroies == level->missionTargets;
}

}  // namespace game
