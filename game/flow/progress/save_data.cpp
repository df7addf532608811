/*
 * Converts the save record to indented JSON and back. Reading parses the text under a depth limit,
 * checks the type and range of the known members, and gathers them in a copy that replaces the
 * record only once everything passed; the first refusal ends the read with its path and reason.
 * The digest is only carried here: Tova_SaveLoad computes it over toJson() output, so member
 * names, order and indent all affect whether an existing file is accepted.
 */
#include "game/flow/progress/save_data.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/json_read.h"

namespace game {

namespace {

using Json = nlohmann::ordered_json;
// The digest is taken over this exact text, so the indent never changes.
constexpr int kIndent = 4;

// The record nests four levels deep; anything deeper was not written by this game.
constexpr int kMaxDepth = 8;

// Each reader names the JSON path of a member it refuses in `why`.
bool refuse(std::string& why, const std::string& path, const std::string& expected,
            const Json& got) {
    why = path + ": expected " + expected + ", got " + grit::describeJson(got);
    // The constant false lets a reader refuse and leave in one statement.
    return false;
}

bool readInt(const Json& j, const std::string& path, int& out, std::string& why) {
    const char* expected = "a 32-bit integer";
    // Numbers with a fraction or exponent parse as floating point, so even 3.0 is refused.
    if (!j.is_number_integer()) return refuse(why, path, expected, j);
    // Large unsigned values need their own check: 18446744073709551615 read as int64_t would turn
    // into -1 and pass the range test below.
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return refuse(why, path, expected, j);
        out = static_cast<int>(u);
        return true;
    }
    auto v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return refuse(why, path, expected, j);
    out = static_cast<int>(v);
    return true;
}

bool readString(const Json& j, const std::string& path, std::string& out, std::string& why) {
    if (!j.is_string()) return refuse(why, path, "a string", j);
    out = j.get<std::string>();
    return true;
}

// Can change `out` and still return false, for example when the rewards are fine but
// lastRewardClaimTime is a number. readRecord therefore hands it the copy, not the live record.
bool readDailyRewards(const Json& j, Tova_DailyRewardsSaveableData& out, std::string& why) {
    const std::string path = "/dailyRewardsData";
    if (!j.is_object()) return refuse(why, path, "an object", j);
    if (auto it = j.find("rewards"); it != j.end()) {
        if (!it->is_array()) return refuse(why, path + "/rewards", "a list", *it);
        // Built apart from `out.rewards`, so the file's list replaces the old one instead of being
        // appended to it. An entry without "name" or "isClaimed" keeps the defaults, an empty name
        // and false.
        std::vector<Tova_DailyRewardSaveableAttributes> rewards;
        for (size_t i = 0; i < it->size(); ++i) {
            const Json& r = (*it)[i];
            const std::string at = path + "/rewards" + grit::jsonPathStep(i);
            if (!r.is_object()) return refuse(why, at, "an object", r);
            Tova_DailyRewardSaveableAttributes a;
            if (auto n = r.find("name"); n != r.end() && !readString(*n, at + "/name", a.name, why))
                return false;
            if (auto c = r.find("isClaimed"); c != r.end()) {
                if (!c->is_boolean()) return refuse(why, at + "/isClaimed", "true or false", *c);
                a.isClaimed = c->get<bool>();
            }
            rewards.push_back(std::move(a));
        }
        out.rewards = std::move(rewards);
    }
    if (auto it = j.find("lastRewardClaimTime");
        it != j.end() &&
        !readString(*it, path + "/lastRewardClaimTime", out.lastRewardClaimTime, why))
        return false;
    return true;
}

bool readRecord(const std::string& text, SaveData& record, std::string& why) {
    std::optional<Json> parsed = grit::parseOrderedJsonBounded(text, "", why, kMaxDepth);
    if (!parsed) return false;
    const Json& j = *parsed;
    if (!j.is_object()) return refuse(why, "/", "an object", j);
    // Starting from the current values means absent members keep them: {"Coins": 5} changes Coins
    // and nothing else.
    SaveData next = record;
    if (auto it = j.find("Level"); it != j.end() && !readInt(*it, "/Level", next.Level, why))
        return false;
    if (auto it = j.find("Coins"); it != j.end() && !readInt(*it, "/Coins", next.Coins, why))
        return false;
    // Scene objects cannot come back from a file, and the game never records players: a list
    // with entries was not written by this game.
    if (auto it = j.find("players"); it != j.end() && !(it->is_array() && it->empty()))
        return refuse(why, "/players", "an empty list", *it);
    if (auto it = j.find("hashOfSaveData");
        it != j.end() && !readString(*it, "/hashOfSaveData", next.hashOfSaveData, why))
        return false;
    if (auto it = j.find("dailyRewardsData");
        it != j.end() && !readDailyRewards(*it, next.dailyRewardsData, why))
        return false;
    record = std::move(next);
    return true;
}

}  // namespace

std::string SaveData::toJson() const {
    // This JSON type keeps insertion order, so moving an assignment below changes the text and its
    // digest; existing saves would then fail the comparison in LoadProgress and be reset.
    Json j = Json::object();
    j["Level"] = Level;
    j["Coins"] = Coins;
    Json list = Json::array();
    for (const auto& p : players) {
        // An empty reference still takes a slot, as null. Either kind of entry makes a list that
        // readRecord refuses.
        if (const grit::SceneObject* o = p.get())
            list.push_back(o->path());
        else
            list.push_back(nullptr);
    }
    j["players"] = std::move(list);
    // Empty while the digest is being computed, because SaveObjectCreator leaves it out of its
    // copy; filled when the file is written.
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

bool SaveData::readJson(const std::string& text, std::string* error) {
    // Gathered locally because the readers need a string even when the caller passes no `error`;
    // on success `error` is left untouched.
    std::string why;
    const bool ok = readRecord(text, *this, why);
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace game
