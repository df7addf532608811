#pragma once
// The menu's daily reward: one reward at a time from the reward list, claimable 23 hours after
// the last claim (or after the very first start), checked every 5 seconds on the platform's
// wall clock. A claim pays coin rewards into "Coins", moves to the next entry (the first again
// after the last) and starts the wait anew.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/core/sequence.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/economy/rewards_database.h"

namespace game {

class DailyRewards : public grit::Component {
  public:
    /// Text widgets: the coin balance, the offered (or next) reward's amount, and the wait left
    /// ("Next reward in 22:59:58"), or "Your reward is ready!".
    grit::Ref<grit::SceneObject> coinsText;
    grit::Ref<grit::SceneObject> rewardAmountText;
    grit::Ref<grit::SceneObject> countdownText;
    /// Held for the panel's layout; not written.
    grit::Ref<grit::SceneObject> TimerText;
    /// The daily reward window and the buttons that open and close it.
    grit::Ref<grit::SceneObject> rewardPanel;
    grit::Ref<grit::Button> openButton;
    grit::Ref<grit::Button> closeButton;
    grit::Ref<grit::Button> claimButton;
    grit::Ref<grit::Image> rewardImage;
    /// Shown while a reward is claimable (the dot on the open button) / while none is.
    grit::Ref<grit::SceneObject> rewardsNotification;
    grit::Ref<grit::SceneObject> noMoreRewardsPanel;
    /// Sprite of coin rewards (content path); other kinds keep the scene's image.
    std::string iconCoinsSprite;
    /// Content path of the reward list.
    std::string rewardsDB = RewardsDatabase::kDefaultPath;
    /// Particle effect played on a coin claim.
    grit::Ref<grit::SceneObject> fxCoins;
    /// Hours between claims.
    double nextRewardDelay = 23;
    /// Seconds (scaled) between readiness checks.
    float checkForRewardDelay = 5;
    int nextRewardIndex = 0;
    bool isRewardReady = false;

    void onFirstFrame() override;
    void onFrame() override;

    void OnOpenButtonClick();
    void OnCloseButtonClick();
    /// Pays the offered reward; ignored (with a log line) while none is ready.
    void OnClaimButtonClick();

    /// The reward list in use (empty when its file could not be read).
    const RewardsDatabase& database() const { return db_; }

    static void reflect(grit::TypeBuilder<DailyRewards>& t) {
        t.field("coinsText", &DailyRewards::coinsText)
            .field("rewardAmountText", &DailyRewards::rewardAmountText)
            .field("countdownText", &DailyRewards::countdownText)
            .field("TimerText", &DailyRewards::TimerText)
            .field("rewardPanel", &DailyRewards::rewardPanel)
            .field("openButton", &DailyRewards::openButton)
            .field("closeButton", &DailyRewards::closeButton)
            .field("claimButton", &DailyRewards::claimButton)
            .field("rewardImage", &DailyRewards::rewardImage)
            .field("rewardsNotification", &DailyRewards::rewardsNotification)
            .field("noMoreRewardsPanel", &DailyRewards::noMoreRewardsPanel)
            .field("iconCoinsSprite", &DailyRewards::iconCoinsSprite)
            .field("rewardsDB", &DailyRewards::rewardsDB)
            .field("fxCoins", &DailyRewards::fxCoins)
            .field("nextRewardDelay", &DailyRewards::nextRewardDelay)
            .field("checkForRewardDelay", &DailyRewards::checkForRewardDelay)
            .method("OnOpenButtonClick", &DailyRewards::OnOpenButtonClick)
            .method("OnCloseButtonClick", &DailyRewards::OnCloseButtonClick)
            .method("OnClaimButtonClick", &DailyRewards::OnClaimButtonClick);
    }

  private:
    grit::Sequence ReadinessCheck();
    void checkReadiness();
    void offerReward();
    void showNoneReady();
    /// The offered (or next) reward's icon and amount.
    void showReward();
    void showCoins();
    int64_t now() const;
    /// The stored claim time; text that cannot be read is replaced by now, with a warning.
    int64_t lastClaim();
    void storeClaimTime(int64_t when);

    RewardsDatabase db_;
    std::optional<int64_t> lastClaim_;
    int64_t shownSecondsLeft_ = -2;  // -1 stands for "ready"
};

}  // namespace game
