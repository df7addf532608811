#include "game/flow/progress/save_data.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace game {

namespace {

using Json = nlohmann::ordered_json;
// The digest is taken over this exact text, so the indent never changes.
constexpr int kIndent = 4;

bool readInt(const Json& j, int& out) {
    if (!j.is_number_integer()) return false;
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
        out = static_cast<int>(u);
        return true;
    }
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(v);
    return true;
}

bool readString(const Json& j, std::string& out) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

bool readDailyRewards(const Json& j, Tova_DailyRewardsSaveableData& out) {
    if (!j.is_object()) return false;
    if (auto it = j.find("rewards"); it != j.end()) {
        if (!it->is_array()) return false;
        std::vector<Tova_DailyRewardSaveableAttributes> rewards;
        for (const Json& r : *it) {
            if (!r.is_object()) return false;
            Tova_DailyRewardSaveableAttributes a;
            if (auto n = r.find("name"); n != r.end() && !readString(*n, a.name)) return false;
            if (auto c = r.find("isClaimed"); c != r.end()) {
                if (!c->is_boolean()) return false;
                a.isClaimed = c->get<bool>();
            }
            rewards.push_back(std::move(a));
        }
        out.rewards = std::move(rewards);
    }
    if (auto it = j.find("lastRewardClaimTime");
        it != j.end() && !readString(*it, out.lastRewardClaimTime))
        return false;
    return true;
}

}  // namespace

std::string SaveData::toJson() const {
    Json j = Json::object();
    j["Level"] = Level;
    j["Coins"] = Coins;
    Json list = Json::array();
    for (const auto& p : players) {
        if (const grit::SceneObject* o = p.get())
            list.push_back(o->path());
        else
            list.push_back(nullptr);
    }
    j["players"] = std::move(list);
    j["hashOfSaveData"] = hashOfSaveData;
    Json rewards = Json::array();
    for (const auto& r : dailyRewardsData.rewards)
        rewards.push_back(Json{{"name", r.name}, {"isClaimed", r.isClaimed}});
    Json daily = Json::object();
    daily["rewards"] = std::move(rewards);
    daily["lastRewardClaimTime"] = dailyRewardsData.lastRewardClaimTime;
    j["dailyRewardsData"] = std::move(daily);
    return j.dump(kIndent);
}

bool SaveData::readJson(const std::string& text) {
    Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded() || !j.is_object()) return false;
    SaveData next = *this;
    if (auto it = j.find("Level"); it != j.end() && !readInt(*it, next.Level)) return false;
    if (auto it = j.find("Coins"); it != j.end() && !readInt(*it, next.Coins)) return false;
    // Scene objects cannot come back from a file, and the game never records players: a list
    // with entries was not written by this game.
    if (auto it = j.find("players"); it != j.end() && !(it->is_array() && it->empty()))
        return false;
    if (auto it = j.find("hashOfSaveData"); it != j.end() && !readString(*it, next.hashOfSaveData))
        return false;
    if (auto it = j.find("dailyRewardsData");
        it != j.end() && !readDailyRewards(*it, next.dailyRewardsData))
        return false;
    *this = std::move(next);
    return true;
}

}  // namespace game
