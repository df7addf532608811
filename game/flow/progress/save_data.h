#pragma once
// The save record kept in "SavedGame.json", and the JSON form it is written in.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

namespace game {

struct Tova_DailyRewardSaveableAttributes {
    std::string name;
    bool isClaimed = false;
};

struct Tova_DailyRewardsSaveableData {
    std::vector<Tova_DailyRewardSaveableAttributes> rewards;
    std::string lastRewardClaimTime;
};

class SaveData {
  public:
    /// Level 1, everything else empty.
    SaveData() = default;
    /// The full record; the digest stays empty.
    SaveData(int level, int coins, std::vector<grit::Ref<grit::SceneObject>> playerList,
             Tova_DailyRewardsSaveableData dailyRewards)
        : Level(level),
          Coins(coins),
          players(std::move(playerList)),
          dailyRewardsData(std::move(dailyRewards)) {}

    int Level = 1;
    int Coins = 0;
    /// Never filled by the game; a file naming players is not taken as a record.
    std::vector<grit::Ref<grit::SceneObject>> players;
    std::string hashOfSaveData;
    Tova_DailyRewardsSaveableData dailyRewardsData;

    /// The current record; made by the menu handler, kept for the rest of the run.
    static inline std::unique_ptr<SaveData> Instance;

    /// Pretty JSON, members in declaration order.
    std::string toJson() const;
    /// Overwrites the members present in `text`. False, leaving the record as it was and
    /// `error` naming the JSON path and the fault, when the text is not a JSON object (or nests
    /// deeper than any record) or a member has the wrong type or range.
    bool readJson(const std::string& text, std::string* error = nullptr);
};

}  // namespace game
