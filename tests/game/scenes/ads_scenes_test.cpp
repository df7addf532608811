// The shipped scenes with ads on: the banner in the menu and off in play, the interstitial of a
// won level before its win panel, the level-completion ad of a failed one, and the daily reward
// panel; drawn offscreen against golden images, with the small parts (the ad's close button and
// countdown, the reward's amount, its wait) compared on their own as well.
#include "engine/platform/kv_store.h"
#include "engine/services/ad_network.h"
#include "engine/ui/button.h"
#include "game/common/widgets.h"
#include "game/economy/coins_manager.h"
#include "game/economy/daily_rewards.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "tests/game/scenes/screenshot_fixture.h"
#include "tests/support/image_compare.h"

namespace game::test {
namespace {

using grit::ads::AdKind;

/// Shipped scenes with the shipped ads settings: loads take 1 s, interstitials close after 5 s
/// and rewarded videos after 8 s.
template <class Base>
class WithAds : public Base {
  protected:
    WithAds() { this->withAds = true; }
    grit::ads::AdNetwork& net() { return *this->engine.template system<grit::ads::AdNetwork>(); }
    grit::KeyValueStore& store() { return *this->engine.template service<grit::KeyValueStore>(); }

    /// The menu long enough for the ads to load, then level 0 in "GamePlay".
    void playLevelZero() {
        this->load("MainMenu");
        this->seconds(1.5);
        GameManager::Instance->Level_Selected = 0;
        this->load("GamePlay");
        this->frames(2);
    }
    /// The daily reward panel opened from its button in the menu, the last claim `hours` ago.
    void openDailyReward(double hours) {
        store().setString("Reward_Claim_Datetime",
                          grit::formatUtcDateTime(this->clock->nowSeconds() -
                                                  static_cast<int64_t>(hours * 3600)));
        this->load("MainMenu");
        this->seconds(1.5);
        this->tap("MenuCanvas/MainPanel/DailyButton");
        this->frames(4);
    }
};

using AdScenes = WithAds<SceneTest>;

TEST_F(AdScenes, TheBannerShowsInTheMenuAndAWonLevelShowsTheInterstitialBeforeItsPanel) {
    playLevelZero();
    EXPECT_FALSE(net().bannerVisible()) << "the menu's banner is off in play";
    const int before = CoinsManager::t_currentAmount(engine, Treasurery::Coins);
    ASSERT_TRUE(UIManager::StartWinOnInstance());
    frames(2);
    ASSERT_TRUE(net().fullScreenShowing());
    EXPECT_EQ(net().fullScreenKind(), AdKind::Interstitial);
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    UIManager& ui = *UIManager::Instance;
    seconds(4);
    EXPECT_FALSE(ui.WinPanelActive->activeSelf());
    seconds(1.2);
    EXPECT_FALSE(net().fullScreenShowing()) << "closed by itself";
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    seconds(1.1);
    EXPECT_TRUE(ui.WinPanelActive->activeSelf());
    EXPECT_EQ(CoinsManager::t_currentAmount(engine, Treasurery::Coins), before + 300);
    EXPECT_TRUE(net().bannerVisible()) << "the win panel shows the banner";

    // Next at once: the interstitial's spacing keeps its button from showing another.
    const int shows = net().counters(AdKind::Interstitial).shows;
    tap("GameCanvas/WinPanel/Card/Buttons/NextButton");
    EXPECT_EQ(net().counters(AdKind::Interstitial).shows, shows);
}

TEST_F(AdScenes, AFailedLevelShowsTheLevelCompletionAdAndTheMenuTheBanner) {
    playLevelZero();
    UIManager::Instance->MissionFailed();
    frames(2);
    ASSERT_TRUE(net().fullScreenShowing());
    EXPECT_EQ(net().fullScreenKind(), AdKind::Rewarded) << "the video is preferred";
    net().closeFullScreen();
    frames(2);
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    tap("GameCanvas/FailPanel/Card/Buttons/MenuButton");
    seconds(3.5);
    ASSERT_EQ(engine.activeSceneName(), "MainMenu");
    seconds(1.2);
    EXPECT_TRUE(net().bannerVisible());
    tap("MenuCanvas/MainPanel/GunShopButton");
    EXPECT_FALSE(net().bannerVisible()) << "the shop's buttons sit where the banner would";
}

TEST_F(AdScenes, TheDailyRewardIsClaimedFromTheMenu) {
    store().setInt("Start", 1);
    store().setInt("Coins", 800);
    openDailyReward(23.5);
    DailyRewards* rewards = engine.findFirst<DailyRewards>();
    ASSERT_TRUE(rewards);
    ASSERT_TRUE(rewards->isRewardReady);
    EXPECT_TRUE(need("MenuCanvas/MainPanel/DailyButton/Dot").activeSelf());
    tap("MenuCanvas/DailyRewardPanel/Card/Buttons/ClaimButton");
    EXPECT_EQ(store().getInt("Coins"), 850);
    EXPECT_EQ(widgets::text(&need("MenuCanvas/MainPanel/Balance/Amount")), "850");
    EXPECT_FALSE(need("MenuCanvas/MainPanel/DailyButton/Dot").activeSelf());
    EXPECT_TRUE(need("MenuCanvas/DailyRewardPanel/Card/Buttons/ClaimButton/Waiting").activeSelf());
    tap("MenuCanvas/DailyRewardPanel/Card/Buttons/CloseButton");
    EXPECT_FALSE(need("MenuCanvas/DailyRewardPanel").activeSelf());
}

using AdShots = WithAds<ScreenshotTest<640, 360>>;

TEST_F(AdShots, TheInterstitialOverAWonLevel) {
    playLevelZero();
    ASSERT_TRUE(UIManager::StartWinOnInstance());
    seconds(1);
    const auto img = shot();
    EXPECT_TRUE(grit::test::hasDetail(img, 40));
    ASSERT_TRUE(grit::test::matchesGolden(img, "scene_ad_overlay"));
    // The card, the close button and the countdown on their own.
    EXPECT_TRUE(grit::test::regionMatchesGolden(img, "scene_ad_overlay", 110, 60, 420, 240));
    EXPECT_TRUE(grit::test::regionMatchesGolden(img, "scene_ad_overlay", 585, 8, 50, 50));
    EXPECT_TRUE(grit::test::regionMatchesGolden(img, "scene_ad_overlay", 220, 325, 200, 30));
}

/// The daily reward's card, and on their own its amount, its line (the wait, or "ready") and
/// its claim button.
void matchesDailyReward(const grit::render::Image& img, const std::string& name) {
    ASSERT_TRUE(grit::test::matchesGolden(img, name));
    EXPECT_TRUE(grit::test::regionMatchesGolden(img, name, 160, 50, 320, 260));
    EXPECT_TRUE(grit::test::regionMatchesGolden(img, name, 230, 145, 180, 55));
    EXPECT_TRUE(grit::test::regionMatchesGolden(img, name, 200, 205, 240, 30));
    EXPECT_TRUE(grit::test::regionMatchesGolden(img, name, 185, 245, 135, 50));
}

TEST_F(AdShots, TheDailyRewardReady) {
    openDailyReward(23.5);
    matchesDailyReward(shot(), "scene_daily_reward_ready");
}

TEST_F(AdShots, TheDailyRewardWaiting) {
    openDailyReward(1);
    matchesDailyReward(shot(), "scene_daily_reward_waiting");
}

}  // namespace
}  // namespace game::test
