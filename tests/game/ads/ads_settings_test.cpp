// The ads settings file: the shipped one, and each kind of fault refused with one error naming
// the entry, leaving ads off.
#include <gtest/gtest.h>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ads/ads_settings.h"

namespace game::test {
namespace {

// Both tests read settings under a log capture, because the loader reports faults through the log
// and still returns a settings object. The first loads the installed content and checks its
// values; the second parses small texts built from shared pieces, each with one fault, and expects
// a disabled result with a single error that holds the file path, the fault and the outcome.
TEST(AdsSettings, TheShippedFileTurnsAdsOnWithItsIdentifiersAndCards) {
    grit::LogCapture log;
    grit::Engine engine;
    const AdsSettings s = loadAdsSettings(grit::installContent(engine));
    EXPECT_TRUE(log.texts(grit::LogLevel::Warning).empty());
    EXPECT_TRUE(s.enabled);
    EXPECT_FALSE(s.appId.empty());
    EXPECT_EQ(s.network.appId, s.appId);
    for (const std::string* id : {&s.bannerUnitId, &s.interstitialUnitId, &s.rewardedUnitId})
        EXPECT_NE(id->find('/'), std::string::npos) << *id << ": publisher part, then unit part";
    EXPECT_EQ(s.mediationGameId.size(), 7u);
    EXPECT_EQ(s.placementId, "banner");
    EXPECT_EQ(s.network.cards.size(), 2u);
}

TEST(AdsSettings, AFaultyFileIsOneErrorAndAdsOff) {
    // The object is left open after a trailing comma, so each case adds its own entries and the
    // closing brace. The first two cases do without it because they fail earlier, on the JSON
    // itself and on the format and version.
    const std::string head = R"({"format": "gritline-ads-settings", "version": 1, )";
    const std::string ids =
        R"("units": {"banner": "p/b", "interstitial": "p/i", "rewarded": "p/r"})";
    struct Case {
        std::string text;
        const char* fault;
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"format": "something", "version": 1})", "not a version 1"},
        {head + R"("enabled": true, "colour": 1})", "colour: unknown entry"},
        {head + R"("enabled": "yes"})", "enabled: expected true or false"},
        {head + R"("enabled": true, "units": {"banner": "p/b"}})",
         "every ad unit needs an identifier"},
        {head + ids + R"(, "bannerPosition": "Left"})", "bannerPosition: expected Top"},
        {head + ids + R"(, "network": {"rewardedSeconds": 0}})",
         "network.rewardedSeconds: outside 1..120"},
        {head + ids + R"(, "network": {"loadDelaySeconds": "soon"}})",
         "network.loadDelaySeconds: expected a number"},
        {head + ids + R"(, "cards": [{"headline": "A", "accent": [1, 2, 3]}]})",
         "cards[0].accent: expected 3 or 4 numbers"},
        {head + ids + R"(, "mediation": {"gameId": 7}})", "mediation.gameId: expected text"},
        {head + R"("appId": ")" + std::string(300, 'x') + "\"}", "appId: longer than 256"},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the count of one error from including those of earlier
        // cases.
        grit::LogCapture log;
        const AdsSettings s = parseAdsSettings(c.text, "settings/ads.json");
        EXPECT_FALSE(s.enabled) << c.fault;
        const auto errors = log.texts(grit::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.fault;
        EXPECT_NE(errors[0].find("settings/ads.json: "), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.fault), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("ads are off"), std::string::npos) << errors[0];
    }
    // Off needs no identifiers.
    grit::LogCapture log;
    // The same text with enabled set to true and units incomplete is refused above; switched off,
    // it passes without an error.
    EXPECT_FALSE(parseAdsSettings(head + R"("enabled": false})", "x").enabled);
    EXPECT_TRUE(log.texts(grit::LogLevel::Error).empty());
}

}  // namespace
}  // namespace game::test
