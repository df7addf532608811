#pragma once
// Starts a gameplay scene: the shared scenery, the selected level's group and its first target.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/field_codec.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

struct LevelInfo {
    /// Parent of the level's objects.
    grit::Ref<grit::SceneObject> Level;
    /// countDestroies at which an enemy's death wins the level.
    int missionTargets = 0;

    static void reflect(grit::StructFields<LevelInfo>& f) {
        f.field("Level", &LevelInfo::Level).field("missionTargets", &LevelInfo::missionTargets);
    }
};

class GamePlayHandler : public grit::Component {
  public:
    static inline grit::Ref<GamePlayHandler> Instance;

    /// Shared scenery, switched on when the handler is created.
    grit::Ref<grit::SceneObject> Environment;
    /// Level groups in level order.
    std::vector<LevelInfo> Levels;
    grit::Ref<grit::SceneObject> player;
    /// The wave mode's group, switched on instead of a level in a wave run (none in a scene
    /// without the wave mode).
    grit::Ref<grit::SceneObject> WaveArena;
    /// The level being played.
    int Levelno = 0;
    bool AIStart = false;
    /// Kills and destroyed counter objects in this level.
    int countDestroies = 0;

    void onCreated() override;
    void onFirstFrame() override;

    void ActiveLevel();
    void CheckMission();
    /// Wins when exactly two counted destroys happened (bound to a scene event).
    void Level4_function();

    /// The entry of the level being played; null when the level is beyond the list.
    const LevelInfo* currentLevel() const;
    /// countDestroies equals the current level's missionTargets (false beyond the list).
    bool missionTargetReached() const;
    /// True while ActiveLevel switches the groups: what is switched off then is no mission step.
    bool switchingLevels() const { return switchingLevels_; }

    static void reflect(grit::TypeBuilder<GamePlayHandler>& t) {
        t.field("Environment", &GamePlayHandler::Environment)
            .field("Levels", &GamePlayHandler::Levels)
            .field("player", &GamePlayHandler::player)
            .field("WaveArena", &GamePlayHandler::WaveArena)
            .field("Levelno", &GamePlayHandler::Levelno)
            .field("AIStart", &GamePlayHandler::AIStart)
            .field("countDestroies", &GamePlayHandler::countDestroies)
            .method("ActiveLevel", &GamePlayHandler::ActiveLevel)
            .method("CheckMission", &GamePlayHandler::CheckMission)
            .method("Level4_function", &GamePlayHandler::Level4_function);
    }

  private:
    bool switchingLevels_ = false;
};

}  // namespace game
