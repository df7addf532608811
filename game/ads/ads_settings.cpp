/*
 * Turns the JSON settings text into an AdsSettings value that is either wholly accepted or
 * replaced by defaults, which leave ads off. loadAdsSettings fetches the text and parseAdsSettings
 * parses it, then readAll and readCards walk the entries through one Reader. The Reader copies
 * good values out and remembers the first fault; reading may go on after it, and the result is
 * judged once at the end. AdsSettings::of is separate: it finds the settings already registered
 * with the engine.
 */
#include "game/ads/ads_settings.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace game {

namespace {

using nlohmann::json;

// Compared with std::string::size, so it counts bytes. This limit and the next are also written
// out in the fault messages, which must change with them.
constexpr size_t kMaxText = 256;
constexpr size_t kMaxCards = 32;

constexpr std::array<std::pair<std::string_view, grit::ads::AdPosition>, 7> kPositions = {{
    {"Top", grit::ads::AdPosition::Top},
    {"Bottom", grit::ads::AdPosition::Bottom},
    {"TopLeft", grit::ads::AdPosition::TopLeft},
    {"TopRight", grit::ads::AdPosition::TopRight},
    {"BottomLeft", grit::ads::AdPosition::BottomLeft},
    {"BottomRight", grit::ads::AdPosition::BottomRight},
    {"Center", grit::ads::AdPosition::Center},
}};

// Walks the file keeping the first fault, which names the entry ("network.rewardedSeconds").
class Reader {
  public:
    // Empty means no fault so far; parseAdsSettings decides on this alone.
    std::string fault;

    // True only for an object whose keys are all in the list. Refusing unknown keys makes a
    // misspelt optional entry an error instead of a silently kept default.
    bool object(const json& j, const std::string& at,
                std::initializer_list<std::string_view> keys) {
        if (!j.is_object()) return fail(at, "expected an object");
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (std::string_view k : keys)
                known = known || k == key;
            if (!known) return fail(join(at, key), "unknown entry");
        }
        return true;
    }
    // As in flag, number and colour, an absent key is no fault and leaves out at the default it
    // came with.
    void text(const json& j, const std::string& at, const char* key, std::string& out) {
        if (!j.contains(key)) return;
        const json& v = j[key];
        if (!v.is_string()) return void(fail(join(at, key), "expected text"));
        if (v.get_ref<const std::string&>().size() > kMaxText)
            return void(fail(join(at, key), "longer than 256 characters"));
        out = v.get<std::string>();
    }
    void flag(const json& j, const std::string& at, const char* key, bool& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_boolean()) return void(fail(join(at, key), "expected true or false"));
        out = j[key].get<bool>();
    }
    // Both bounds are allowed. With 1 to 120, a rewardedSeconds of 200 gives the fault
    // "network.rewardedSeconds: outside 1..120" and out keeps its value.
    void number(const json& j, const std::string& at, const char* key, double lo, double hi,
                double& out) {
        if (!j.contains(key)) return;
        const json& v = j[key];
        if (!v.is_number()) return void(fail(join(at, key), "expected a number"));
        const double d = v.get<double>();
        // A NaN would pass both range comparisons, so finiteness is tested on its own.
        if (!std::isfinite(d) || d < lo || d > hi)
            return void(fail(join(at, key), "outside " + shortNumber(lo) + ".." + shortNumber(hi)));
        out = d;
    }
    void colour(const json& j, const std::string& at, const char* key, grit::Color& out) {
        if (!j.contains(key)) return;
        const json& v = j[key];
        bool ok = v.is_array() && (v.size() == 3 || v.size() == 4);
        // Alpha starts at 1 for a list of three: [1, 0.5, 0] becomes {1, 0.5, 0, 1}.
        float c[4] = {0, 0, 0, 1};
        // Starting from the size check in ok keeps i inside c; a list of five never enters the
        // loop.
        for (size_t i = 0; ok && i < v.size(); ++i) {
            ok = v[i].is_number() && v[i].get<double>() >= 0 && v[i].get<double>() <= 1;
            if (ok) c[i] = v[i].get<float>();
        }
        if (!ok) return void(fail(join(at, key), "expected 3 or 4 numbers from 0 to 1"));
        out = {c[0], c[1], c[2], c[3]};
    }
    // Later faults are ignored, so the report names the entry that went wrong first. The constant
    // false lets a check fail and return in one statement.
    bool fail(const std::string& at, const std::string& what) {
        if (fault.empty()) fault = (at.empty() ? std::string() : at + ": ") + what;
        return false;
    }

  private:
    static std::string join(const std::string& at, std::string_view key) {
        return at.empty() ? std::string(key) : at + "." + std::string(key);
    }
    // std::to_string writes six decimals: 60 becomes "60.000000", then "60.", then "60". The point
    // stops the zero stripping from reaching the whole part, so 60 does not shrink to 6.
    static std::string shortNumber(double d) {
        std::string s = std::to_string(d);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    }
};

void readCards(Reader& r, const json& j, AdsSettings& out) {
    if (!j.contains("cards")) return;
    const json& cards = j["cards"];
    if (!cards.is_array() || cards.size() > kMaxCards)
        return void(r.fail("cards", "expected a list of at most 32 cards"));
    for (size_t i = 0; i < cards.size(); ++i) {
        const std::string at = "cards[" + std::to_string(i) + "]";
        if (!r.object(cards[i], at, {"headline", "tagline", "action", "accent"})) return;
        grit::ads::HouseCard card;
        r.text(cards[i], at, "headline", card.headline);
        r.text(cards[i], at, "tagline", card.tagline);
        r.text(cards[i], at, "action", card.action);
        r.colour(cards[i], at, "accent", card.accent);
        // A card with a faulty field is still added; the recorded fault makes parseAdsSettings
        // discard the whole result.
        out.network.cards.push_back(std::move(card));
    }
}

void readAll(Reader& r, const json& j, AdsSettings& s) {
    // Must come first: the lookups below need j to be an object.
    if (!r.object(j, "",
                  {"format", "version", "enabled", "appId", "units", "bannerPosition", "mediation",
                   "network", "cards"}))
        return;
    // contains guards the index, since [] on a const json must not be given a missing key. The
    // integer test also refuses 1.0 and "1".
    if (j.value("format", "") != "gritline-ads-settings" || !j.contains("version") ||
        !j["version"].is_number_integer() || j["version"].get<int64_t>() != 1)
        return void(r.fail("", "not a version 1 \"gritline-ads-settings\" file"));
    r.flag(j, "", "enabled", s.enabled);
    r.text(j, "", "appId", s.appId);
    if (j.contains("units") &&
        r.object(j["units"], "units", {"banner", "interstitial", "rewarded"})) {
        r.text(j["units"], "units", "banner", s.bannerUnitId);
        r.text(j["units"], "units", "interstitial", s.interstitialUnitId);
        r.text(j["units"], "units", "rewarded", s.rewardedUnitId);
    }
    if (j.contains("bannerPosition")) {
        std::string name;
        // A value that is not text leaves name empty, which matches no position; the second fail
        // below then keeps the fault recorded here.
        r.text(j, "", "bannerPosition", name);
        bool found = false;
        for (const auto& [n, p] : kPositions)
            if (n == name) s.bannerPosition = p, found = true;
        if (!found)
            r.fail("bannerPosition",
                   "expected Top, Bottom, TopLeft, TopRight, "
                   "BottomLeft, BottomRight or Center");
    }
    if (j.contains("mediation") &&
        r.object(j["mediation"], "mediation", {"gameId", "placementId", "testMode"})) {
        r.text(j["mediation"], "mediation", "gameId", s.mediationGameId);
        r.text(j["mediation"], "mediation", "placementId", s.placementId);
        r.flag(j["mediation"], "mediation", "testMode", s.testMode);
    }
    if (j.contains("network") &&
        r.object(j["network"], "network",
                 {"loadDelaySeconds", "interstitialSeconds", "rewardedSeconds", "reward"})) {
        const json& n = j["network"];
        r.number(n, "network", "loadDelaySeconds", 0, 60, s.network.loadDelaySeconds);
        r.number(n, "network", "interstitialSeconds", 1, 120, s.network.interstitialSeconds);
        r.number(n, "network", "rewardedSeconds", 1, 120, s.network.rewardedSeconds);
        if (n.contains("reward") && r.object(n["reward"], "network.reward", {"type", "amount"})) {
            r.text(n["reward"], "network.reward", "type", s.network.reward.type);
            r.number(n["reward"], "network.reward", "amount", 0, 1e6, s.network.reward.amount);
        }
    }
    readCards(r, j, s);
    // Checked after the units are read, and only with ads enabled, so a file that turns ads off
    // may omit them.
    if (s.enabled &&
        (s.bannerUnitId.empty() || s.interstitialUnitId.empty() || s.rewardedUnitId.empty()))
        r.fail("units", "every ad unit needs an identifier while ads are enabled");
    s.network.appId = s.appId;
}

}  // namespace

AdsSettings parseAdsSettings(const std::string& text, const std::string& name) {
    // With exceptions turned off, malformed text comes back as a discarded value, which is tested
    // below.
    const json j = json::parse(text, nullptr, false);
    AdsSettings s;
    Reader r;
    if (j.is_discarded())
        r.fail("", "not valid JSON");
    else
        readAll(r, j, s);
    // One fault discards everything read, even valid entries, so callers never get half-read
    // settings.
    if (!r.fault.empty()) {
        grit::log::error(name + ": " + r.fault + "; ads are off");
        return AdsSettings{};
    }
    return s;
}

AdsSettings loadAdsSettings(const grit::ContentLibrary& content, const std::string& path) {
    std::string error;
    std::optional<std::string> text = content.readText(path, &error);
    if (!text) {
        grit::log::error(path + ": cannot be read" + (error.empty() ? "" : " (" + error + ")") +
                         "; ads are off");
        return AdsSettings{};
    }
    return parseAdsSettings(*text, path);
}

const AdsSettings& AdsSettings::of(const grit::Engine& engine) {
    // Static, so the returned reference stays valid when the engine has no settings registered.
    static const AdsSettings kOff{};
    const AdsSettings* s = engine.service<AdsSettings>();
    return s ? *s : kOff;
}

}  // namespace game
