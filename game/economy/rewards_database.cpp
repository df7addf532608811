/*
 * Turns a JSON reward list into a RewardsDatabase, all or nothing. load gets the text from the
 * content library and hands it to parse, which checks the file's header fields, then each entry in
 * order, and stops at the first one it rejects. These rejections go through fail, which logs one
 * error and returns nullopt, so a caller never receives a partly filled list.
 */
#include "game/economy/rewards_database.h"

#include <nlohmann/json.hpp>

#include "engine/assets/content_library.h"
#include "engine/core/log.h"

namespace game {

namespace {

// Both limits are also written out in the error messages of parse, so they have to change
// together.
constexpr size_t kMaxRewards = 365;
constexpr int64_t kMaxAmount = 1000000;

std::optional<RewardsDatabase> fail(const std::string& name, const std::string& what) {
    grit::log::error(name + ": " + what);
    return std::nullopt;
}

}  // namespace

namespace DailyRewardSystem {

const char* rewardTypeName(RewardType type) {
    switch (type) {
        case RewardType::Metals:
            return "Metals";
        case RewardType::Coins:
            return "Coins";
        case RewardType::Gems:
            return "Gems";
    }
    return "Gems";  // any other value is treated as a gem reward
}

}  // namespace DailyRewardSystem

std::optional<RewardsDatabase> RewardsDatabase::parse(const std::string& text,
                                                      const std::string& name) {
    using DailyRewardSystem::RewardType;
    // The false argument turns parse exceptions off: broken syntax gives a discarded value, which
    // is not an object and so fails the next check.
    const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) return fail(name, "not a JSON object");
    if (j.value("format", "") != "gritline-rewards" || !j.contains("version") ||
        !j["version"].is_number_integer() || j["version"].get<int64_t>() != 1)
        return fail(name, "not a version 1 \"gritline-rewards\" file");
    // contains has to be tested first, because operator[] on a const JSON object must not be used
    // with a missing key.
    if (!j.contains("rewards") || !j["rewards"].is_array() || j["rewards"].empty() ||
        j["rewards"].size() > kMaxRewards)
        return fail(name, "rewards: expected a list of 1 to 365 rewards");
    RewardsDatabase db;
    for (size_t i = 0; i < j["rewards"].size(); ++i) {
        const nlohmann::json& e = j["rewards"][i];
        const std::string at = "rewards[" + std::to_string(i) + "]";
        // Exactly two keys are accepted, so an extra key is an error and is not silently ignored.
        if (!e.is_object() || e.size() != 2 || !e.contains("type") || !e.contains("amount"))
            return fail(name, at + ": expected {\"type\": ..., \"amount\": ...}");
        const std::string type = e["type"].is_string() ? e["type"].get<std::string>() : "";
        DailyRewardSystem::Reward r;
        if (type == "Metals")
            r.Type = RewardType::Metals;
        else if (type == "Coins")
            r.Type = RewardType::Coins;
        else if (type == "Gems")
            r.Type = RewardType::Gems;
        else
            return fail(name, at + ".type: expected Metals, Coins or Gems");
        // The range is tested at 64 bits before narrowing, so 5000000000 is refused and not cut
        // down to fit int32_t. A fraction such as 2.5 already fails the integer test.
        if (!e["amount"].is_number_integer() || e["amount"].get<int64_t>() < 0 ||
            e["amount"].get<int64_t>() > kMaxAmount)
            return fail(name, at + ".amount: expected a whole number from 0 to 1000000");
        r.Amount = static_cast<int32_t>(e["amount"].get<int64_t>());
        db.rewards.push_back(r);
    }
    return db;
}

std::optional<RewardsDatabase> RewardsDatabase::load(const grit::ContentLibrary& content,
                                                     const std::string& path) {
    std::string error;
    std::optional<std::string> text = content.readText(path, &error);
    if (!text) return fail(path, "cannot be read" + (error.empty() ? "" : " (" + error + ")"));
    return parse(*text, path);
}

}  // namespace game
