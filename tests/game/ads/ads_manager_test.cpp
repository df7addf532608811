// The ad scheduler over the stand-in network: interstitial spacing and the time hold, the
// level-completion preference, rewarded callbacks, the banner, the panel and button components,
// the win sequence's reachability test, and play going on when an ad never reports its close.
#include "engine/ui/button.h"
#include "tests/game/ads/ads_fixture.h"

namespace game::test {
namespace {

TEST_F(AdsTest, AnInterstitialHoldsTimeWhileOpenAndTheNextWaitsFiveSecondsAfterItsClose) {
    loadAll();
    manager->SHOW_INTERSTITIAL_AD();
    EXPECT_EQ(count(AdKind::Interstitial).shows, 1);
    frames(1);  // the opening event
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_TRUE(manager->InterstitialAd_.holdingTime());
    run(2);
    ASSERT_TRUE(net->closeFullScreen());
    frames(1);  // the closed event
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_TRUE(manager->v_AdDisplay);
    // One load came from the manager's first frame and the second from the close.
    EXPECT_EQ(count(AdKind::Interstitial).loads, 2) << "the next one is loading";
    EXPECT_EQ(net->alive(AdKind::Interstitial), 1) << "the closed one is gone";
    loadAll();

    // The spacing runs from the close, not from the show: 3 s is inside the five, and the next run
    // brings it to about 6 s, when v_AdDisplay has dropped and a show goes through.
    run(3);
    AdsManager::INSTANCE->SHOW_INTERSTITIAL_AD();
    EXPECT_EQ(count(AdKind::Interstitial).shows, 1) << "3 s after the close: too soon";
    run(3);
    EXPECT_FALSE(manager->v_AdDisplay);
    AdsManager::INSTANCE->SHOW_INTERSTITIAL_AD();
    EXPECT_EQ(count(AdKind::Interstitial).shows, 2) << "6 s after the close";
}

TEST_F(AdsTest, TheLevelCompletionAdPrefersTheVideoAndIgnoresTheSpacing) {
    struct Case {
        bool video, interstitial;
        int videoShows, interstitialShows;
    };
    // Read as video loaded, interstitial loaded, then the shows expected of each. With both loaded
    // only the video plays; the interstitial is the fallback.
    const Case cases[] = {
        {true, true, 1, 0}, {false, true, 0, 1}, {true, false, 1, 0}, {false, false, 0, 0}};
    SceneObject& panel = engine.createObject("LevelComplete");
    // The panel is switched off before the component is added, so the ad is asked for by the
    // activation inside the loop and not by the setup.
    panel.setActive(false);
    panel.addComponent<ADS_Enables>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "video " << c.video << ", interstitial " << c.interstitial);
        // The failure switches must be set before the two load calls, because they decide how
        // those loads end. The fresh loads also replace whatever the previous case left.
        net->setFailLoads(AdKind::Rewarded, !c.video);
        net->setFailLoads(AdKind::Interstitial, !c.interstitial);
        manager->RewardAd_.CreateAndLoadVideoAd();
        manager->InterstitialAd_.CreateAndLoadAd();
        loadAll();
        // With this flag up SHOW_INTERSTITIAL_AD would refuse, so the second case, which still
        // expects one interstitial, proves that the completion ad skips the spacing.
        manager->v_AdDisplay = true;  // an interstitial closed a second ago
        const int videos = count(AdKind::Rewarded).shows;
        const int interstitials = count(AdKind::Interstitial).shows;
        panel.setActive(true);
        EXPECT_EQ(count(AdKind::Rewarded).shows - videos, c.videoShows);
        EXPECT_EQ(count(AdKind::Interstitial).shows - interstitials, c.interstitialShows);
        // The ad is ended and its events delivered before the panel goes off, so the next case
        // starts with no ad open and a new activation.
        net->finishFullScreen();
        frames(2);
        panel.setActive(false);
    }
}

TEST_F(AdsTest, RewardCallbacksRunOnceForAnEarnedRewardAndNeverAfterAClose) {
    loadAll();
    std::vector<std::string> calls;
    // Each call is recorded as the name plus "+" for true or "-" for false, so comparing the whole
    // list checks who was called, how often and with what value.
    auto callback = [&](const char* name) {
        return [&calls, name](bool ok) { calls.push_back(std::string(name) + (ok ? "+" : "-")); };
    };

    // Closed before its end: the callback is dropped, uncalled.
    manager->SHOW_REWARD_VIDEO_AD(callback("early"));
    frames(1);
    EXPECT_TRUE(manager->RewardAd_.holdingTime());
    run(3);
    net->closeFullScreen();
    frames(1);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(manager->RewardAd_.waitingCallbacks(), 0u);
    EXPECT_FALSE(manager->RewardAd_.holdingTime());
    EXPECT_EQ(timeScale(), 1.0f);

    // Watched to the end: the reward reloads, pays the new callback once, the close reloads.
    loadAll();
    // Counted after loadAll, so the difference of 2 below holds just the load made on the reward
    // and the one made on the close. One video stays alive because the second load replaces the
    // first.
    const int loads = count(AdKind::Rewarded).loads;
    manager->SHOW_REWARD_VIDEO_AD(callback("watched"));
    run(8.1);
    EXPECT_EQ(calls, std::vector<std::string>{"watched+"});
    EXPECT_EQ(count(AdKind::Rewarded).loads - loads, 2) << "one load per event";
    EXPECT_EQ(net->alive(AdKind::Rewarded), 1);
    EXPECT_EQ(timeScale(), 1.0f);

    // A later reward calls nobody from before.
    loadAll();
    manager->SHOW_REWARD_VIDEO_AD(nullptr);
    run(8.1);
    EXPECT_EQ(calls, std::vector<std::string>{"watched+"});

    // No video loaded: nothing shows and the callback is not kept.
    net->setFailLoads(AdKind::Rewarded, true);
    manager->RewardAd_.CreateAndLoadVideoAd();
    // One second outlasts the 0.5 s load delay, so the load has already failed when the video is
    // asked for. The 9 s run after it is longer than a whole 8 s video, leaving time for a wrong
    // call to show up.
    run(1);
    manager->SHOW_REWARD_VIDEO_AD(callback("unloaded"));
    run(9);
    EXPECT_EQ(calls, std::vector<std::string>{"watched+"});
    EXPECT_EQ(manager->RewardAd_.waitingCallbacks(), 0u);
}

TEST_F(AdsTest, AReplacedBannerIsGoneAndTheCurrentOneHides) {
    loadAll();
    EXPECT_TRUE(net->bannerVisible());
    manager->LoadBannerAd();
    manager->LoadBannerAd();
    loadAll();
    EXPECT_EQ(net->alive(AdKind::Banner), 1);
    // Three banners were made: the one from the manager's first frame and two here. Each new one
    // destroys the one before it, so two are gone and one is alive.
    EXPECT_EQ(count(AdKind::Banner).destroyed, 2);
    manager->HideBannerAd();
    EXPECT_FALSE(net->bannerVisible()) << "no older banner is left on screen";
    manager->ShowBannerAd();
    EXPECT_TRUE(net->bannerVisible());
}

TEST_F(AdsTest, PanelsShowAndHideTheBannerAndButtonsAskForInterstitials) {
    loadAll();
    SceneObject& home = engine.createObject("Home");
    SceneObject& shop = engine.createObject("Shop");
    SceneObject& results = engine.createObject("Results");
    for (SceneObject* o : {&home, &shop, &results})
        o->setActive(false);
    home.addComponent<HideBanner>();
    shop.addComponent<HideBanner>();
    results.addComponent<ShowBanner>();

    shop.setActive(true);
    EXPECT_FALSE(net->bannerVisible()) << "at once";
    results.setActive(true);
    EXPECT_TRUE(net->bannerVisible());
    // Home and Shop carry the same component with no settings, yet only Home waits. The checks at
    // 0.45 s and 0.55 s stand on either side of its half second.
    home.setActive(true);
    run(0.45);
    EXPECT_TRUE(net->bannerVisible());
    run(0.1);
    EXPECT_FALSE(net->bannerVisible()) << "half a second after \"Home\" came on";

    SceneObject& next = engine.createObject("NextButton");
    auto& button = next.addComponent<grit::Button>();
    next.addComponent<ShowInterstitial>();
    frames(1);
    button.press();
    EXPECT_EQ(count(AdKind::Interstitial).shows, 1);
}

TEST_F(AdsTest, OnlineWinsShowAnInterstitialThatHoldsTheWinPanelUntilItCloses) {
    struct Case {
        grit::Reachability r;
        bool ad;
    };
    for (Case c :
         {Case{grit::Reachability::NotReachable, false},
          Case{grit::Reachability::CarrierData, true}, Case{grit::Reachability::LocalArea, true}}) {
        SCOPED_TRACE(static_cast<int>(c.r));
        ASSERT_TRUE(engine.loadNow("GamePlay"));
        // The manager lives on through the scene load, and so does its spacing flag. Without this
        // reset the ad closed in the CarrierData case could block the one expected for LocalArea.
        manager->v_AdDisplay = false;
        loadAll();
        log.clear();
        reach->set(c.r);
        const int before = coins();
        const int level = levels();
        const int shows = count(AdKind::Interstitial).shows;
        UIManager::Instance->MissionComplete();
        EXPECT_EQ(count(AdKind::Interstitial).shows - shows, c.ad ? 1 : 0);
        EXPECT_EQ(log.contains(grit::LogLevel::Info, "No Internet"), !c.ad);
        EXPECT_EQ(levels(), level + 1) << "stored at once";
        run(3);
        EXPECT_EQ(on(winPanel), !c.ad) << "an open ad holds the one-second wait";
        // The wait for the panel runs on held time. The ad opens at the win and closes at 5 s, so
        // the panel is still off 0.8 s later and on at 1.1 s. The 300 coins come with the panel,
        // not with the win.
        if (c.ad) {
            EXPECT_EQ(coins(), before);
            run(2);  // the interstitial closes itself after 5 s, and says so a frame later
            frames(2);
            EXPECT_FALSE(net->fullScreenShowing());
            run(0.8);
            EXPECT_FALSE(on(winPanel));
            run(0.3);
            EXPECT_TRUE(on(winPanel));
        }
        EXPECT_EQ(coins(), before + 300);
    }
}

TEST_F(AdsTest, AnAdThatNeverReportsItsCloseStopsHoldingTimeTwoSecondsLate) {
    loadAll();
    net->setWithholdCloseEvents(true);
    manager->SHOW_INTERSTITIAL_AD();
    run(5.1);
    EXPECT_FALSE(net->fullScreenShowing()) << "the overlay closed itself";
    EXPECT_EQ(timeScale(), 0.0f) << "but no close was reported";
    // The overlay ends at 5 s and the manager gives up waiting 2 s later, at 7 s. The checks fall
    // at 6.9 s, still held, and 7.1 s, released.
    run(1.8);
    EXPECT_EQ(timeScale(), 0.0f);
    run(0.2);
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(manager->InterstitialAd_.holdingTime());
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "The interstitial never reported its close"));
}

TEST_F(AdsTest, APauseAndAnAdHoldTimeApart) {
    ASSERT_TRUE(engine.loadNow("GamePlay"));
    loadAll();
    UIManager::Instance->OnPuaseBtnClick();
    manager->SHOW_INTERSTITIAL_AD();
    frames(1);
    net->closeFullScreen();
    frames(1);
    // The pause and the ad are separate holds, so closing the ad lifts only its own. Time runs
    // again when the last hold goes, here at once on resume, without a frame in between.
    EXPECT_EQ(timeScale(), 0.0f) << "the pause panel is still up";
    UIManager::Instance->OnResumeBtnClick();
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(FlowTest, WithoutAnAdNetworkEveryAdOperationDoesNothing) {
    startAtMenu();
    auto& ads = engine.createObject("AdsManager").addComponent<AdsManager>();
    frames(1);
    EXPECT_FALSE(ads.adsOn());
    EXPECT_TRUE(log.contains(grit::LogLevel::Info, "Ads are off"));
    ads.SHOW_INTERSTITIAL_AD();
    ads.LEVEL_COMPLETION_AD();
    bool called = false;
    ads.SHOW_REWARD_VIDEO_AD([&](bool) { called = true; });
    ads.LoadBannerAd();
    ads.HideBannerAd();
    EXPECT_FALSE(called);

    ASSERT_TRUE(engine.loadNow("GamePlay"));
    const int before = coins();
    UIManager::Instance->MissionComplete();
    // With no ad to hold time, the one-second wait runs straight through and 1.1 s is enough.
    run(1.1);
    EXPECT_TRUE(on(winPanel)) << "the panel comes a second after the win";
    EXPECT_EQ(coins(), before + 300);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
}

}  // namespace
}  // namespace game::test
