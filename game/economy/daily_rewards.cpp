/*
 * Runs the daily reward from a stored claim time and a stored list index. onFirstFrame() loads the
 * list, repairs the index, binds the buttons and starts a looping check; when the wait is over the
 * check offers the reward, and a claim pays it, advances the index, stores the new time and
 * returns to waiting. isRewardReady separates the two states: it enables the claim button, pauses
 * the check and selects the countdown's text. The countdown reads the cached lastClaim_, which the
 * check and each stored claim refresh.
 */
#include "game/economy/daily_rewards.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/render/components.h"
#include "game/common/widgets.h"
#include "game/economy/game_data.h"
#include "game/flow/progress/progress_store.h"

namespace game {

namespace {

using DailyRewardSystem::RewardType;

// Hours are not wrapped at 24, so longer waits stay readable: 82798 seconds gives 22:59:58 and
// 90000 gives 25:00:00.
std::string waitText(int64_t seconds) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Next reward in %02lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return buffer;
}

}  // namespace

void DailyRewards::onFirstFrame() {
    // The list must be loaded before the index is checked against it. Without a library or a
    // readable file it stays empty, and the check then never offers a reward.
    if (const auto* content = engine().service<grit::ContentLibrary>())
        if (auto loaded = RewardsDatabase::load(*content, rewardsDB)) db_ = std::move(*loaded);

    nextRewardIndex = ProgressStore::getInt(engine(), keys::NextRewardIndex);
    // A list shortened since the last claim (or a hand-edited store) starts over.
    if (db_.rewardsCount() > 0 && (nextRewardIndex < 0 || nextRewardIndex >= db_.rewardsCount())) {
        grit::log::warning("Daily reward " + std::to_string(nextRewardIndex) +
                           " is not in the list of " + std::to_string(db_.rewardsCount()) +
                           "; the first reward comes next");
        nextRewardIndex = 0;
        ProgressStore::setInt(engine(), keys::NextRewardIndex, 0);
    }
    showCoins();

    // The listeners hold this reference instead of a bare pointer, so a press after the component
    // is gone does nothing.
    const grit::Ref<DailyRewards> self(this);
    auto bind = [&](const grit::Ref<grit::Button>& button, void (DailyRewards::*handler)()) {
        if (grit::Button* b = button.get()) {
            // Clearing first keeps one handler per button; a second one on the claim button would
            // run the claim twice for one press.
            b->removeAllListeners();
            b->addListener([self, handler] {
                if (DailyRewards* live = self.get()) (live->*handler)();
            });
        }
    };
    bind(openButton, &DailyRewards::OnOpenButtonClick);
    bind(closeButton, &DailyRewards::OnCloseButtonClick);
    bind(claimButton, &DailyRewards::OnClaimButtonClick);

    // The first reward comes 23 hours after the first start.
    if (ProgressStore::of(engine()).getString(keys::RewardClaimDatetime).empty())
        storeClaimTime(now());

    // Leaves a single readiness loop running. It needs the index and claim time settled above,
    // because its first check comes before its first wait.
    stopSequences();
    startSequence(ReadinessCheck(), "ReadinessCheck");
}

void DailyRewards::onFrame() {
    // lastClaim_ is empty until a claim time has been read or stored; there is nothing to count
    // from before that.
    if (!countdownText || !lastClaim_) return;
    int64_t seconds = -1;  // -1: ready
    // Readiness comes from the flag, not from the time left, so the text can stay at 00:00:00
    // until the next periodic check offers the reward.
    if (!isRewardReady) {
        const double total = nextRewardDelay * 3600.0;
        const double left = std::max(0.0, total - static_cast<double>(now() - *lastClaim_));
        // The cap keeps the conversion to an integer in range however large nextRewardDelay is
        // set.
        seconds = static_cast<int64_t>(std::min(left, 1e9));
    }
    // The widget is written only when the displayed second changes, not every frame.
    if (seconds == shownSecondsLeft_) return;
    shownSecondsLeft_ = seconds;
    widgets::setText(countdownText, seconds < 0 ? "Your reward is ready!" : waitText(seconds));
}

grit::Sequence DailyRewards::ReadinessCheck() {
    for (;;) {
        // An offered reward stays offered until it is claimed; checking again could withdraw it if
        // the wall clock were set back.
        if (!isRewardReady) checkReadiness();
        co_await grit::wait::seconds(checkForRewardDelay);
    }
}

void DailyRewards::checkReadiness() {
    // Fractions of an hour count: with the default delay 82799 seconds is still too early, and
    // 82800 gives exactly 23.0 and passes.
    const double hours = static_cast<double>(now() - lastClaim()) / 3600.0;
    if (hours >= nextRewardDelay && db_.rewardsCount() > 0)
        offerReward();
    else
        showNoneReady();
}

void DailyRewards::offerReward() {
    isRewardReady = true;
    widgets::setActive(rewardsNotification, true);
    widgets::setActive(noMoreRewardsPanel, false);
    showReward();
}

void DailyRewards::showNoneReady() {
    isRewardReady = false;
    widgets::setActive(noMoreRewardsPanel, true);
    widgets::setActive(rewardsNotification, false);
    showReward();  // what comes next stays on show while it is not ready
}

void DailyRewards::showReward() {
    // Set before the empty-list return, so the claim button is disabled even when there is no
    // reward to show.
    if (grit::Button* claim = claimButton.get()) claim->interactable = isRewardReady;
    if (db_.rewardsCount() == 0) return;
    // The index is in range here: it is repaired at start and wrapped after each claim.
    const DailyRewardSystem::Reward& reward = db_.GetReward(nextRewardIndex);
    if (reward.Type == RewardType::Coins)
        if (grit::Image* image = rewardImage.get()) image->sprite = iconCoinsSprite;
    widgets::setText(rewardAmountText, "+" + std::to_string(reward.Amount));
}

void DailyRewards::showCoins() {
    widgets::setText(coinsText, std::to_string(GameData::Coins(engine())));
}

void DailyRewards::OnOpenButtonClick() {
    widgets::setActive(rewardPanel, true);
}

void DailyRewards::OnCloseButtonClick() {
    widgets::setActive(rewardPanel, false);
}

void DailyRewards::OnClaimButtonClick() {
    // Only an offered reward pays: a press while waiting (a button left reachable by the
    // layout, a double tap) must not.
    if (!isRewardReady || db_.rewardsCount() == 0) {
        grit::log::info("No daily reward is ready yet");
        return;
    }
    // Taken as a copy before the index moves on.
    const DailyRewardSystem::Reward reward = db_.GetReward(nextRewardIndex);
    const std::string amount = std::to_string(reward.Amount);
    switch (reward.Type) {
        case RewardType::Metals:
            grit::log::info("<color=white>Metals Claimed : </color>+" + amount);
            break;
        case RewardType::Coins: {
            grit::log::info("<color=yellow>Coins Claimed : </color>+" + amount);
            // Added in 64 bits and capped, so a nearly full balance stops at the largest int
            // instead of overflowing.
            const int64_t sum = static_cast<int64_t>(GameData::Coins(engine())) + reward.Amount;
            GameData::setCoins(engine(), static_cast<int>(std::min<int64_t>(
                                             sum, std::numeric_limits<int>::max())));
            if (grit::SceneObject* fx = fxCoins.get())
                if (auto* particles = fx->getComponent<grit::render::ParticleSystem>())
                    particles->Play();
            showCoins();
            break;
        }
        default:
            grit::log::info(std::string("<color=green>") +
                            DailyRewardSystem::rewardTypeName(reward.Type) +
                            " Claimed : </color>+" + amount);
            isRewardReady = false;
            break;
    }
    // Moves on before showNoneReady(), which then displays the next reward. In a list of 7, index
    // 6 becomes 7 and wraps to 0.
    ++nextRewardIndex;
    if (nextRewardIndex >= db_.rewardsCount()) nextRewardIndex = 0;
    ProgressStore::setInt(engine(), keys::NextRewardIndex, nextRewardIndex);
    storeClaimTime(now());
    showNoneReady();
}

int64_t DailyRewards::now() const {
    // A clock provided as a service takes precedence over the system's, and because every time
    // here comes through this method, waits and claims are measured on the same one.
    if (const auto* clock = engine().service<grit::WallClock>()) return clock->nowSeconds();
    return grit::SystemWallClock().nowSeconds();
}

// Also refreshes lastClaim_, the value onFrame() counts down from, so each check brings the
// countdown in line with the store.
int64_t DailyRewards::lastClaim() {
    const std::string text = ProgressStore::of(engine()).getString(keys::RewardClaimDatetime);
    if (text.empty()) {
        lastClaim_ = now();  // never stored: the check counts 0 hours
        return *lastClaim_;
    }
    if (auto parsed = grit::parseUtcDateTime(text)) {
        lastClaim_ = *parsed;
        return *parsed;
    }
    grit::log::warning("The daily reward's claim time \"" + text.substr(0, 40) +
                       (text.size() > 40 ? "..." : "") +
                       "\" cannot be read; the wait starts again from now");
    // Writing a readable time means the warning is not repeated at the next check; it also sets
    // lastClaim_, which the return below relies on.
    storeClaimTime(now());
    return *lastClaim_;
}

void DailyRewards::storeClaimTime(int64_t when) {
    lastClaim_ = when;
    // Matches neither "ready" (-1) nor a wait (0 or more), so the comparison in onFrame() is sure
    // to fail and the text is rewritten.
    shownSecondsLeft_ = -2;  // shown afresh next frame
    ProgressStore::of(engine()).setString(keys::RewardClaimDatetime, grit::formatUtcDateTime(when));
}

}  // namespace game
