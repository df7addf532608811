#pragma once
// The one manager that lives for the whole run: the selected level and the enemies alive.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class GameManager : public grit::Component {
  public:
    static inline grit::Ref<GameManager> Instance;
    /// Before the scripts that count EnemiesAlive, so they never count a dead entry.
    static constexpr int kExecutionOrder = -50;
    /// The story's levels, 0 to 19 ("GamePlay" holds 0-15, "OperationMode" 15-19): a stored
    /// level from here on has finished the campaign.
    static constexpr int kCampaignLevels = 20;
    static bool campaignComplete(int level) { return level >= kCampaignLevels; }

    /// Enemies spawned and not yet dead; kept across scene loads, emptied of destroyed ones
    /// every frame (enemies of an unloaded scene included).
    std::vector<grit::Ref<grit::SceneObject>> EnemiesAlive;
    /// Index of the level to play, read once per run from "Levels".
    int Level_Selected = 0;
    /// The wave mode was chosen (the menu's wave button; the story button clears it). A
    /// gameplay scene with a wave arena then plays the waves instead of a story level.
    bool WaveMode = false;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    /// The live manager; a scene started without the menu gets one made on the spot.
    static GameManager& ensure(grit::Engine& engine);
    /// Loads the named scene at the end of the frame; needs no instance.
    static void Change_Scene(grit::Engine& engine, const std::string& SceneName);
    /// The same, for scene content bindings.
    void ChangeSceneByName(std::string SceneName) { Change_Scene(engine(), SceneName); }

    static void reflect(grit::TypeBuilder<GameManager>& t) {
        t.field("Level_Selected", &GameManager::Level_Selected)
            .field("WaveMode", &GameManager::WaveMode)
            .method("Change_Scene", &GameManager::ChangeSceneByName);
    }

  private:
    void readStoredLevel();
    bool levelRead_ = false;
};

}  // namespace game
