// The stand-in ad network and mediation relay: events on the main thread in a later frame than
// their cause, loads after a delay, full-screen overlays on real time with a close button and an
// auto-close, banners where asked, the test controls, and ads destroyed with their handles.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/services/ad_network.h"
#include "engine/services/mediation_relay.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/manual_clock.h"

namespace grit::ads {
namespace {

// Every test gets a fresh engine with the UI system, the ad network and the relay. The log capture
// is declared before the engine, so it is already listening while the engine is set up and still
// there when the engine is destroyed.
class AdNetworkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        registerUiTypes(engine.types());
        ui = &engine.addSystem(std::make_unique<UiSystem>());
        AdNetworkConfig config;
        // Tests drive this delay with short frames: half a second is 32 steps of 1/64 s.
        config.loadDelaySeconds = 0.5;
        config.interstitialSeconds = 5;
        config.rewardedSeconds = 8;
        // The amount turns up in the recorded events as "reward coins 3".
        config.reward = {"coins", 3};
        config.cards = {HouseCard{"WAVE MODE", "Hold the arena", "PLAY NOW", {1, 0.5f, 0, 1}},
                        HouseCard{"GUN SHOP", "Gear up", "SHOP", {0, 1, 0.5f, 1}}};
        net = &installAds(engine, config);
        // Installing the ads adds the relay as well, so it is looked up here, not created.
        relay = engine.system<MediationRelay>();
    }

    /// An ad whose every event is written down with the frame it came in.
    Ad make(AdKind kind) {
        Ad ad = kind == AdKind::Banner
                    ? net->createBanner("unit-b", AdSize::standardBanner(), AdPosition::Bottom)
                : kind == AdKind::Interstitial ? net->createInterstitial("unit-i")
                                               : net->createRewarded("unit-r");
        // The callbacks hold the fixture's pointer, which is fine because the ads are locals of a
        // test body and die before the fixture.
        AdListeners l;
        l.loaded = [this] { note("loaded"); };
        l.failedToLoad = [this](const std::string& e) { note("failed " + e); };
        l.opening = [this] { note("opening"); };
        l.closed = [this] { note("closed"); };
        l.earnedReward = [this](const AdReward& r) {
            // The cast writes a plain 3 whatever number type the amount has.
            note("reward " + r.type + " " + std::to_string(static_cast<int>(r.amount)));
        };
        ad.setListeners(std::move(l));
        return ad;
    }
    // Both lists grow together, so the last entry of each describes the latest event.
    void note(const std::string& what) {
        events.push_back(what);
        frames.push_back(engine.frame());
    }
    // Hands back an ad that is ready to show, with an empty record, so a test's expected events
    // begin at "opening". The forced load makes it independent of the configured delay. Clearing
    // also drops what other ads reported earlier, so call it before the events a test wants to
    // keep.
    Ad loaded(AdKind kind) {
        Ad ad = make(kind);
        ad.load();
        net->forceLoaded(kind);
        step(2);  // loaded in the first frame, reported in the second
        events.clear();
        frames.clear();
        return ad;
    }
    void step(int n) { test::stepFrames(engine, n); }
    void run(double seconds) { test::stepSeconds(engine, seconds); }
    // Looks up either overlay name, as the two full-screen kinds use different ones. Null means
    // that neither is found; a result can still be inactive, so callers check that too.
    SceneObject* overlay() const {
        SceneObject* o = engine.findByName("AdOverlay");
        return o ? o : engine.findByName("AdOverlayRewarded");
    }

    LogCapture log;
    Engine engine;
    UiSystem* ui = nullptr;
    AdNetwork* net = nullptr;
    MediationRelay* relay = nullptr;
    std::vector<std::string> events;
    std::vector<uint64_t> frames;
};

using Events = std::vector<std::string>;

TEST_F(AdNetworkTest, EventsComeInALaterFrameThanTheirCauseNeverInsideIt) {
    bool initialised = false;
    // The initialise callback follows the same rule as ad events: it must not run inside the call
    // that asked for it.
    net->initialize([&] { initialised = true; });
    EXPECT_FALSE(initialised);

    Ad ad = make(AdKind::Interstitial);
    ad.load();
    // Stops one frame short of the delay: 0.5 - 1/64 is 31 frames. The 32nd completes the load and
    // the 33rd reports it, which is why the two single steps below check different things.
    run(0.5 - 1.0 / 64);
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(events.empty()) << "loads take their delay of real time";
    EXPECT_FALSE(ad.isLoaded());
    step(1);
    EXPECT_TRUE(ad.isLoaded());
    EXPECT_TRUE(events.empty()) << "the loaded event follows a frame after the load ends";
    step(1);
    EXPECT_EQ(events, Events{"loaded"});

    // Kept so the frame in which "opening" arrives can be shown to come after the one in which
    // show() was called.
    const uint64_t shownIn = engine.frame();
    ASSERT_TRUE(ad.show());
    EXPECT_EQ(events, Events{"loaded"}) << "show() itself reports nothing";
    // The state changes at once and only the event waits, so code may ask onScreen() right after
    // show().
    EXPECT_TRUE(ad.onScreen());
    step(1);
    EXPECT_EQ(events, (Events{"loaded", "opening"}));
    EXPECT_GT(frames.back(), shownIn);
}

TEST_F(AdNetworkTest, FullScreenAdsRunOnRealTimeAndCloseByThemselves) {
    struct Case {
        AdKind kind;
        double seconds;
        const char* overlayName;
        const char* countdown;
        Events after;
    };
    // The rewarded case differs in more than length: its overlay and countdown text are its own,
    // and the reward has to arrive before the close.
    const Case cases[] = {
        {AdKind::Interstitial, 5, "AdOverlay", "Closes in 5 s", {"opening", "closed"}},
        {AdKind::Rewarded,
         8,
         "AdOverlayRewarded",
         "Reward in 8 s",
         {"opening", "reward coins 3", "closed"}},
    };
    engine.setTimeScale(0);  // what the game does behind an ad: the ad's time is real time
    for (const Case& c : cases) {
        SCOPED_TRACE(kindName(c.kind));
        events.clear();
        Ad ad = loaded(c.kind);
        ASSERT_TRUE(ad.show());
        SceneObject* o = engine.findByName(c.overlayName);
        ASSERT_TRUE(o);
        // An ad must stay up when the game loads another scene behind it.
        EXPECT_TRUE(o->keptAcrossLoads());
        EXPECT_EQ(o->getComponent<Canvas>()->sortOrder, kOverlaySortOrder);
        // Read before any step, so the countdown must already show the full length when the
        // overlay appears.
        EXPECT_EQ(o->findChild("Countdown")->getComponent<Text>()->text, c.countdown);
        EXPECT_TRUE(net->fullScreenShowing());
        EXPECT_EQ(net->fullScreenKind(), c.kind);

        // Stops 0.1 s before the end, then goes 0.1 s past it. That margin is several frames,
        // enough for the close itself and for its event one frame later.
        run(c.seconds - 0.1);
        EXPECT_TRUE(net->fullScreenShowing());
        EXPECT_EQ(events, Events{"opening"});
        run(0.2);
        EXPECT_FALSE(net->fullScreenShowing());
        // A finished overlay may be gone or merely switched off; either counts as closed.
        EXPECT_FALSE(overlay() && overlay()->activeInHierarchy());
        EXPECT_EQ(events, c.after);
        EXPECT_FALSE(ad.isLoaded()) << "an ad shows once";
        EXPECT_FALSE(ad.onScreen());
        EXPECT_FALSE(ad.show());
    }
    // The scale was 0 from before the first load, so the loads and both ads ran without moving the
    // game's clock.
    EXPECT_EQ(engine.time().time, 0) << "no scaled time passed";
}

TEST_F(AdNetworkTest, TheCloseButtonEndsTheAdAndAVideoClosedEarlyGrantsNothing) {
    Ad ad = loaded(AdKind::Rewarded);
    ASSERT_TRUE(ad.show());
    // Two of the eight seconds, so the video is far from earning its reward.
    run(2);
    auto* close = overlay()->findChild("Close")->getComponent<RectTransform>();
    const Vec2 p = close->screenRect().center();
    // Press and release go into separate frames at the same point, as a real tap on the button
    // would. The ad leaves the screen in the frame of the release.
    ui->pushPointer({0, p, PointerPhase::Down});
    step(1);
    ui->pushPointer({0, p, PointerPhase::Up});
    step(1);
    EXPECT_FALSE(net->fullScreenShowing());
    EXPECT_EQ(events, Events{"opening"}) << "the close comes in the next frame";
    step(1);
    EXPECT_EQ(events, (Events{"opening", "closed"}));
    EXPECT_EQ(net->counters(AdKind::Rewarded).rewards, 0);
    // The two pointer frames add about 0.03 s to the 2 s run, which still begins with "2.0" when
    // written out.
    EXPECT_TRUE(log.contains(LogLevel::Info, "Ad network: rewarded video closed after 2.0"));
}

TEST_F(AdNetworkTest, TestControlsShapeWhatTheNetworkDoes) {
    net->setFailLoads(AdKind::Interstitial, true);
    Ad failing = make(AdKind::Interstitial);
    failing.load();
    // Longer than the half second delay, so the failure has time to arrive.
    run(1);
    EXPECT_EQ(events, Events{"failed No fill"});
    EXPECT_FALSE(failing.isLoaded());
    EXPECT_FALSE(failing.show());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "shown before it loaded"));
    // Switched back so the interstitial loaded further down can succeed.
    net->setFailLoads(AdKind::Interstitial, false);

    events.clear();
    // With a minute's delay, only the forced load can explain the ad becoming ready within a few
    // frames.
    net->setLoadDelay(60);
    Ad slow = make(AdKind::Rewarded);
    slow.load();
    step(2);
    EXPECT_FALSE(slow.isLoaded());
    net->forceLoaded(AdKind::Rewarded);
    step(2);
    EXPECT_EQ(events, Events{"loaded"});

    events.clear();
    ASSERT_TRUE(slow.show());
    // Called before "opening" went out, so both events are waiting and one step must deliver them
    // in order. No reward comes, as the video was cut short.
    ASSERT_TRUE(net->closeFullScreen());  // as the close button
    step(1);
    EXPECT_EQ(events, (Events{"opening", "closed"}));

    Ad second = loaded(AdKind::Rewarded);
    ASSERT_TRUE(second.show());
    // Ends the ad as if it had run its full time, so the reward is granted and reported before the
    // close.
    ASSERT_TRUE(net->finishFullScreen());
    step(1);
    EXPECT_EQ(events, (Events{"opening", "reward coins 3", "closed"}));

    // Holds back only the close event: the ad still leaves the screen and "opening" still arrives.
    net->setWithholdCloseEvents(true);
    Ad third = loaded(AdKind::Interstitial);
    ASSERT_TRUE(third.show());
    ASSERT_TRUE(net->finishFullScreen());
    step(2);
    EXPECT_EQ(events, Events{"opening"}) << "a faulty network never reports the close";
    EXPECT_FALSE(third.onScreen());

    const AdNetwork::Counters& r = net->counters(AdKind::Rewarded);
    // The two rewarded ads are the slow one, closed early, and the second, played out. That gives
    // two closes but a single reward.
    EXPECT_EQ(r.created, 2);
    EXPECT_EQ(r.loads, 2);
    EXPECT_EQ(r.shows, 2);
    EXPECT_EQ(r.closes, 2);
    EXPECT_EQ(r.rewards, 1);
    const AdNetwork::Counters& i = net->counters(AdKind::Interstitial);
    // The failed load is the first ad and the loaded one is the third; nothing else of this kind
    // was made.
    EXPECT_EQ(i.failed, 1);
    EXPECT_EQ(i.loaded, 1);
    EXPECT_FALSE(net->closeFullScreen()) << "nothing is up";
}

TEST_F(AdNetworkTest, OneFullScreenAdAtATime) {
    Ad first = loaded(AdKind::Interstitial);
    Ad second = loaded(AdKind::Rewarded);
    ASSERT_TRUE(first.show());
    // A refusal doesn't use the ad up, unlike a completed showing, so it can be tried again later.
    EXPECT_FALSE(second.show());
    EXPECT_TRUE(second.isLoaded()) << "the refused one stays loaded";
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cannot open over another full-screen ad"));
}

TEST_F(AdNetworkTest, DestroyingAnAdTakesItOffTheScreenAndDropsItsEvents) {
    Ad shown = loaded(AdKind::Interstitial);
    ASSERT_TRUE(shown.show());
    // Destroyed before a step, while "opening" is still waiting, so that event must be dropped
    // together with the ad.
    shown.destroy();
    step(2);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(net->fullScreenShowing());
    EXPECT_FALSE(overlay() && overlay()->activeInHierarchy());

    {
        Ad loading = make(AdKind::Rewarded);
        loading.load();
    }  // the handle goes out of scope
    // Runs past the moment the load would have ended, so a load that outlived its handle would
    // report here.
    run(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(net->alive(AdKind::Rewarded), 0);
    EXPECT_EQ(net->counters(AdKind::Rewarded).destroyed, 1);

    // A handle moved on keeps its ad; the one moved from is empty.
    Ad a = make(AdKind::Banner);
    Ad b = std::move(a);
    EXPECT_FALSE(a);
    b.load();
    b.show();
    run(1);
    EXPECT_TRUE(net->bannerVisible());
    // Assigning an empty handle destroys the banner that b owned. The step lets its object leave
    // the scene before the lookup below.
    b = Ad();
    step(1);
    EXPECT_FALSE(net->bannerVisible());
    EXPECT_EQ(engine.findByName("AdBanner"), nullptr);
}

TEST_F(AdNetworkTest, BannersShowOnceLoadedWhereAsked) {
    // Pairs each position with the anchor expected on the strip: x runs from 0 at the left to 1 at
    // the right, y from 0 at the bottom to 1 at the top.
    struct Case {
        AdPosition position;
        Vec2 anchor;
    };
    const Case cases[] = {
        {AdPosition::Top, {0.5f, 1}},       {AdPosition::Bottom, {0.5f, 0}},
        {AdPosition::TopLeft, {0, 1}},      {AdPosition::TopRight, {1, 1}},
        {AdPosition::BottomLeft, {0, 0}},   {AdPosition::BottomRight, {1, 0}},
        {AdPosition::Center, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        Ad banner = net->createBanner("unit-b", AdSize::standardBanner(), c.position);
        banner.load();
        // Asked for before the load ends; the request is remembered and the banner appears by
        // itself once loaded.
        banner.show();
        EXPECT_FALSE(banner.onScreen()) << "nothing to show before it loads";
        run(0.6);
        ASSERT_TRUE(banner.onScreen());
        SceneObject* root = engine.findByName("AdBanner");
        ASSERT_TRUE(root);
        EXPECT_EQ(root->getComponent<Canvas>()->sortOrder, kBannerSortOrder);
        auto* strip = root->findChild("Strip")->getComponent<RectTransform>();
        EXPECT_EQ(strip->anchorMin.x, c.anchor.x);
        EXPECT_EQ(strip->anchorMin.y, c.anchor.y);
        EXPECT_EQ(strip->sizeDelta.x, 800);  // 320 x 50 units at 2.5 canvas units each
        // A loaded banner hides and returns at once, without a step or another load.
        banner.hide();
        EXPECT_FALSE(banner.onScreen());
        banner.show();
        EXPECT_TRUE(banner.onScreen());
        banner.destroy();
        // Lets the destroyed banner's object go, so the lookup by name in the next round finds the
        // new one.
        step(1);
    }
    EXPECT_EQ(net->counters(AdKind::Banner).created, 7);
    EXPECT_EQ(net->alive(AdKind::Banner), 0);
}

TEST_F(AdNetworkTest, TheRelayDeliversEventNamesInALaterFrame) {
    relay->initialize("1234567", true);
    EXPECT_EQ(relay->gameId(), "1234567");
    std::vector<std::string> heard;
    // Declared ahead of the first listener, which captures it by reference. That listener runs
    // only during a step, and by then the real id has been assigned.
    MediationRelay::ListenerId second = 0;
    relay->listen([&](const std::string& ev) {
        heard.push_back("first " + ev);
        relay->unlisten(second);  // the second listener is gone before its turn
        // Posted in the middle of a delivery, so "C" has to wait for the next frame and not join
        // the batch being handed out.
        if (ev == "A") relay->post("C");
    });
    second = relay->listen([&](const std::string& ev) { heard.push_back("second " + ev); });
    relay->post("A");
    relay->post("B");
    EXPECT_TRUE(heard.empty());
    step(1);
    // The second listener was removed while "A" was being delivered, so it hears nothing, not even
    // that first event.
    EXPECT_EQ(heard, (Events{"first A", "first B"}));
    step(1);
    EXPECT_EQ(heard, (Events{"first A", "first B", "first C"}));
    EXPECT_EQ(relay->delivered(), 3);
    EXPECT_EQ(relay->listenerCount(), 1u);
}

}  // namespace
}  // namespace grit::ads
