#pragma once
// The flow fixture's menu and gameplay scenes with the stand-in ad network installed (loads
// take 0.5 s, interstitials close after 5 s, rewarded videos after 8 s) and a kept ad scheduler
// made at the start of the run, as the menu makes it.
#include <memory>

#include "engine/services/ad_network.h"
#include "game/ads/ad_triggers.h"
#include "game/ads/ads_manager.h"
#include "game/ads/ads_settings.h"
#include "game/common/time_scale.h"
#include "tests/game/flow/flow_fixture.h"

namespace game::test {

using grit::ads::AdKind;

class AdsTest : public FlowTest {
  protected:
    void SetUp() override {
        FlowTest::SetUp();
        AdsSettings settings;
        settings.enabled = true;
        settings.bannerUnitId = "unit-banner";
        settings.interstitialUnitId = "unit-interstitial";
        settings.rewardedUnitId = "unit-rewarded";
        settings.bannerPosition = grit::ads::AdPosition::BottomRight;
        settings.network.loadDelaySeconds = 0.5;
        settings.network.interstitialSeconds = 5;
        settings.network.rewardedSeconds = 8;
        engine.provide<AdsSettings>(std::make_shared<AdsSettings>(settings));
        net = &grit::ads::installAds(engine, settings.network);
        startAtMenu();
        SceneObject& holder = engine.createObject("AdsManager");
        manager = &holder.addComponent<AdsManager>();
        frames(1);  // its first frame: everything loads, the banner is asked for
    }

    /// Every ad still loading is loaded, and the network has said so.
    void loadAll() {
        for (AdKind k : {AdKind::Banner, AdKind::Interstitial, AdKind::Rewarded})
            net->forceLoaded(k);
        frames(2);
    }
    const grit::ads::AdNetwork::Counters& count(AdKind kind) const { return net->counters(kind); }
    bool timeHeld() { return TimeScale::of(engine).held(TimeHold::Ad); }
    float timeScale() const { return engine.time().timeScale; }

    grit::ads::AdNetwork* net = nullptr;
    AdsManager* manager = nullptr;
};

}  // namespace game::test
