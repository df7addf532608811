#pragma once
// The daily reward list: a designer data file of rewards offered one after another.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace grit {
class ContentLibrary;
}

namespace game {

namespace DailyRewardSystem {

enum class RewardType : int32_t { Metals = 0, Coins = 1, Gems = 2 };
const char* rewardTypeName(RewardType type);

struct Reward {
    RewardType Type = RewardType::Coins;
    int32_t Amount = 0;
};

}  // namespace DailyRewardSystem

class RewardsDatabase {
  public:
    static constexpr const char* kDefaultPath = "economy/daily_rewards.json";

    std::vector<DailyRewardSystem::Reward> rewards;

    int rewardsCount() const { return static_cast<int>(rewards.size()); }
    /// The entry at `index`, which must lie inside the list.
    const DailyRewardSystem::Reward& GetReward(int index) const {
        return rewards[static_cast<size_t>(index)];
    }

    /// Reads a reward list file ({"format": "gritline-rewards", "version": 1, "rewards":
    /// [{"type": "Coins", "amount": 50}, ...]}, 1 to 365 entries). Any fault is one error naming
    /// the file and the entry, and gives nullopt.
    static std::optional<RewardsDatabase> load(const grit::ContentLibrary& content,
                                               const std::string& path);
    static std::optional<RewardsDatabase> parse(const std::string& text, const std::string& name);
};

}  // namespace game
