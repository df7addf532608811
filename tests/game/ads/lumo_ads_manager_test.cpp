// The mediation adapter: event names read in a fixed order of substring tests, the reward
// callback called once, events reaching it through the mediation relay, one adapter per run.
#include "game/ads/lumo_ads_manager.h"
#include "engine/services/mediation_relay.h"
#include "tests/game/ads/ads_fixture.h"

namespace game::test {
namespace {

class LumoTest : public AdsTest {
  protected:
    void SetUp() override {
        AdsTest::SetUp();
        lumo = &engine.createObject("Mediation").addComponent<LumoAdsManager>();
        frames(1);
    }
    LumoAdsManager* lumo = nullptr;
};

TEST_F(LumoTest, EventNamesAreReadInOrderAndTheCallbackRunsOnce) {
    struct Case {
        const char* event;
        const char* line;  // the log line after the event itself ("" for none)
        int callback;      // -1: not called, else the value passed
    };
    const Case cases[] = {
        {"REWARDAPPROVEDINFO", "Video Completed", 1},
        {"LOADEDREWARDED", "video loaded", -1},
        // Does not contain "LOADEDREWARDED": the failure branch.
        {"LOADREWARDEDFAILED", "rEWARD ad failed to get reward", 0},
        // Both names: only the first test's branch.
        {"REWARDAPPROVEDINFO|LOADEDREWARDED", "Video Completed", 1},
        {"HIDDENREWARDED", "", -1},
        {"SOMETHINGELSE", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        int got = -1;
        lumo->ShowRewardAd([&](bool ok) { got = ok ? 1 : 0; });
        log.clear();
        lumo->onRelayEventReceived(c.event);
        const auto lines = log.texts();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.event) << "the event itself is logged first";
        EXPECT_EQ(lines.size(), std::string(c.line).empty() ? 1u : 2u);
        if (lines.size() > 1) {
            EXPECT_EQ(lines[1], c.line);
        }
        EXPECT_EQ(got, c.callback);
        if (c.callback >= 0) {
            EXPECT_FALSE(lumo->hasCallback()) << "called once, then forgotten";
            got = -1;
            lumo->onRelayEventReceived("REWARDAPPROVEDINFO");
            EXPECT_EQ(got, -1);
        }
        lumo->ShowRewardAd(nullptr);
    }
}

TEST_F(LumoTest, EventsArriveThroughTheRelayAndOneAdapterServesTheRun) {
    auto* relay = engine.system<grit::ads::MediationRelay>();
    ASSERT_TRUE(relay);
    EXPECT_TRUE(relay->initialized());
    EXPECT_TRUE(lumo->object().keptAcrossLoads());
    bool rewarded = false;
    lumo->ShowRewardAd([&](bool ok) { rewarded = ok; });
    relay->post("ADREWARDAPPROVEDINFO");
    EXPECT_FALSE(rewarded);
    frames(1);
    EXPECT_TRUE(rewarded);

    SceneObject& copy = engine.createObject("MediationCopy");
    copy.addComponent<LumoAdsManager>();
    frames(1);
    EXPECT_EQ(engine.findByName("MediationCopy"), nullptr) << "a second adapter removes itself";
    EXPECT_EQ(LumoAdsManager::INSTANCE.get(), lumo);
    EXPECT_EQ(relay->listenerCount(), 1u);

    ASSERT_TRUE(engine.loadNow("GamePlay"));
    EXPECT_EQ(LumoAdsManager::INSTANCE.get(), lumo) << "it survives scene loads";
}

}  // namespace
}  // namespace game::test
