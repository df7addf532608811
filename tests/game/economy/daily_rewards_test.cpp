// The daily rewards on a fake wall clock: the first start, readiness at 23 hours found by the
// 5-second check, claims paying into "Coins", the wrap at the end of the list, a list shortened
// under a stored index, claim times that cannot be read, and claims while nothing is ready.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/kv_store.h"
#include "engine/render/components.h"
#include "engine/ui/text.h"
#include "game/common/widgets.h"
#include "game/economy/daily_rewards.h"
#include "tests/support/manual_clock.h"

namespace game::test {
namespace {

using grit::SceneObject;

// The tests rely on the positions in this list: index 0 pays 50 coins, 1 is 5 metals, 2 is 2 gems,
// and 6, the last, pays 500 coins.
constexpr const char* kSeven = R"({"format": "gritline-rewards", "version": 1, "rewards": [
  {"type": "Coins", "amount": 50}, {"type": "Metals", "amount": 5}, {"type": "Gems", "amount": 2},
  {"type": "Coins", "amount": 100}, {"type": "Coins", "amount": 150},
  {"type": "Coins", "amount": 200}, {"type": "Coins", "amount": 500}]})";

class DailyRewardsTest : public ::testing::Test {
  protected:
    // The clock, store and reward list have to be in the engine before start(), because the
    // component looks them up once it runs.
    void SetUp() override {
        engine.provide<grit::KeyValueStore>(store);
        engine.provide<grit::WallClock>(clock);
        grit::installContent(engine).addText("economy/seven.json", kSeven);
    }

    /// The menu's pieces and the component, started on the next frame.
    DailyRewards& start() {
        auto text = [&](const char* name, SceneObject* parent = nullptr) {
            SceneObject& o = engine.createObject(name, parent);
            o.addComponent<grit::Text>();
            return &o;
        };
        SceneObject& menu = engine.createObject("Menu");
        panel = &engine.createObject("Panel");
        panel->setActive(false);
        // The component is added first and wired afterwards. That works because it does not start
        // until the frame stepped at the end of this method, so all fields must be set before that
        // frame.
        auto& d = engine.createObject("DailyRewards").addComponent<DailyRewards>();
        d.rewardsDB = "economy/seven.json";
        d.iconCoinsSprite = "ui/coin.png";
        d.rewardPanel = panel;
        d.coinsText = text("Coins", &menu);
        d.rewardAmountText = text("Amount", panel);
        waiting = &engine.createObject("Waiting", panel);
        d.noMoreRewardsPanel = waiting;
        d.countdownText = text("Countdown", waiting);
        dot = &engine.createObject("Dot", &menu);
        d.rewardsNotification = dot;
        auto button = [&](const char* name, SceneObject* parent) {
            return &engine.createObject(name, parent).addComponent<grit::Button>();
        };
        d.openButton = button("Open", &menu);
        d.closeButton = button("Close", panel);
        d.claimButton = button("Claim", panel);
        d.rewardImage = &engine.createObject("Icon", panel).addComponent<grit::Image>();
        fx = &engine.createObject("Fx").addComponent<grit::render::ParticleSystem>();
        // With automatic play off, a playing effect later on is evidence that a claim started it.
        fx->playOnCreate = false;
        d.fxCoins = &fx->object();
        rewards = &d;
        frames(1);
        return d;
    }

    /// Real time passes: frames and the wall clock alike.
    void pass(double seconds) {
        // Seconds become whole steps at 64 a second, rounded to the nearest: 5.1 s gives 326.4 +
        // 0.5, cut to 326 steps, and 0.9 s gives 58.
        const int n = static_cast<int>(seconds * 64 + 0.5);
        for (int i = 0; i < n; ++i) {
            // The clock moves before the step, so the component sees the new time within that same
            // frame.
            clock->advance(grit::test::kDt);
            engine.step(grit::test::kDt);
        }
    }
    // Unlike pass(), this leaves the wall clock where it is, so a claim time stored during these
    // frames still equals now().
    void frames(int n) { grit::test::stepFrames(engine, n); }
    void claimedHoursAgo(double hours) {
        // Call this before start(), which reads the stored time. Negative hours put the claim in
        // the future: -1 gives -3600 + 0.5, truncated to -3599, so the stored time lies 3599
        // seconds ahead of the clock.
        store->setString("Reward_Claim_Datetime",
                         grit::formatUtcDateTime(clock->nowSeconds() -
                                                 static_cast<int64_t>(hours * 3600 + 0.5)));
    }
    std::string stored() const { return store->getString("Reward_Claim_Datetime"); }
    std::string now() const { return grit::formatUtcDateTime(clock->nowSeconds()); }
    std::string text(const char* name) const {
        return widgets::text(engine.findByName(name, true));
    }

    // Members are destroyed in reverse order, so a capture declared before the engine is there for
    // the engine's whole life, its shutdown included.
    grit::LogCapture log;
    grit::Engine engine;
    std::shared_ptr<grit::KeyValueStore> store = std::make_shared<grit::KeyValueStore>();
    std::shared_ptr<grit::FakeWallClock> clock = std::make_shared<grit::FakeWallClock>();
    DailyRewards* rewards = nullptr;
    SceneObject *panel = nullptr, *waiting = nullptr, *dot = nullptr;
    grit::render::ParticleSystem* fx = nullptr;
};

TEST_F(DailyRewardsTest, TheFirstStartStoresTheClaimTimeAndOffersNothingFor23Hours) {
    DailyRewards& d = start();
    EXPECT_EQ(stored(), now());
    EXPECT_EQ(stored().back(), 'Z') << "stored as UTC text";
    EXPECT_FALSE(d.isRewardReady);
    EXPECT_TRUE(waiting->activeSelf());
    EXPECT_FALSE(dot->activeSelf());
    EXPECT_EQ(text("Countdown"), "Next reward in 23:00:00");
    EXPECT_EQ(text("Amount"), "+50") << "what comes next is on show";
    EXPECT_FALSE(d.claimButton->interactable);
    pass(61);
    // 23:00:00 less the 61 seconds passed leaves 22:58:59.
    EXPECT_EQ(text("Countdown"), "Next reward in 22:58:59");
    // The total comes to 8 seconds short of 23 hours. The 5.1 seconds that follow are long enough
    // for a check to run but still leave about 2.9 seconds to wait, so that check must find
    // nothing.
    clock->advance(23 * 3600.0 - 61 - 8);  // the real wait, less a few seconds
    pass(5.1);
    EXPECT_FALSE(d.isRewardReady);
}

TEST_F(DailyRewardsTest, ARewardIsReadyFromTwentyThreeHoursOnAtTheNextCheck) {
    claimedHoursAgo(22.9);
    DailyRewards& d = start();
    EXPECT_FALSE(d.isRewardReady);
    pass(4.0);
    // The jump of 360 seconds moves the wall clock and runs no frames, so the check's own 5-second
    // timer stays at 4.0. It stands at 4.9 after the next pass and goes beyond 5 with the one
    // after.
    clock->advance(0.1 * 3600);  // 23.0 hours now, between two checks
    EXPECT_FALSE(d.isRewardReady);
    pass(0.9);
    EXPECT_FALSE(d.isRewardReady) << "the check runs every 5 seconds";
    pass(0.2);
    ASSERT_TRUE(d.isRewardReady);
    EXPECT_TRUE(dot->activeSelf());
    EXPECT_FALSE(waiting->activeSelf());
    EXPECT_EQ(text("Amount"), "+50");
    EXPECT_EQ(d.rewardImage->sprite, "ui/coin.png");
    EXPECT_TRUE(d.claimButton->interactable);
    // The countdown text is read after one more frame, since the frame that finds the reward need
    // not have refreshed it yet.
    frames(1);
    EXPECT_EQ(text("Countdown"), "Your reward is ready!");

    // A clock set back before the claim gives negative hours: nothing is offered.
    engine.destroy(d.object());
    frames(1);
    clock->advance(-48 * 3600.0);
    // The claim time is stored again after the clock goes back, so it lies about one hour ahead of
    // the new time and the elapsed hours come out near -1.
    claimedHoursAgo(-1);
    EXPECT_FALSE(start().isRewardReady);
}

TEST_F(DailyRewardsTest, ClaimingPaysIntoCoinsAndStartsTheWaitAgain) {
    store->setInt("Coins", 800);  // after a win
    claimedHoursAgo(30);
    DailyRewards& d = start();
    ASSERT_TRUE(d.isRewardReady);
    d.openButton->press();
    d.claimButton->press();
    // The reward at index 0 is added to the balance: 800 + 50 = 850. The index then moves to 1,
    // whose amount of 5 is put on show straight away.
    EXPECT_EQ(store->getInt("Coins"), 850);
    EXPECT_EQ(text("Coins"), "850");
    EXPECT_TRUE(log.contains(grit::LogLevel::Info, "<color=yellow>Coins Claimed : </color>+50"));
    EXPECT_TRUE(fx->isPlaying());
    EXPECT_EQ(store->getInt("Next_Reward_Index"), 1);
    // The clock has not moved since the claim, so the stored time can be compared exactly.
    EXPECT_EQ(stored(), now());
    EXPECT_FALSE(d.isRewardReady);
    EXPECT_TRUE(waiting->activeSelf());
    EXPECT_EQ(text("Amount"), "+5") << "the next one";

    // Calling the handler directly goes round the button, so it is the component's own readiness
    // check that must refuse the second claim.
    d.OnClaimButtonClick();  // again at once: nothing is ready
    EXPECT_EQ(store->getInt("Coins"), 850);
    EXPECT_EQ(store->getInt("Next_Reward_Index"), 1);
    EXPECT_TRUE(log.contains(grit::LogLevel::Info, "No daily reward is ready yet"));
}

TEST_F(DailyRewardsTest, MetalsAndGemsAreLoggedButNotPaid) {
    struct Case {
        int index;
        const char* line;
    };
    // The indexes match the second and third entries of the list. Claiming them pays nothing into
    // the store, yet it still uses up the reward and moves the index on.
    for (Case c : {Case{1, "<color=white>Metals Claimed : </color>+5"},
                   Case{2, "<color=green>Gems Claimed : </color>+2"}}) {
        store->setInt("Coins", 100);
        store->setInt("Next_Reward_Index", c.index);
        claimedHoursAgo(24);
        DailyRewards& d = start();
        ASSERT_TRUE(d.isRewardReady);
        d.OnClaimButtonClick();
        EXPECT_TRUE(log.contains(grit::LogLevel::Info, c.line)) << c.line;
        EXPECT_EQ(store->getInt("Coins"), 100);
        EXPECT_EQ(store->getInt("Metals") + store->getInt("Gems"), 0);
        EXPECT_EQ(store->getInt("Next_Reward_Index"), c.index + 1);
        // Each round needs a new component, because the index and claim time written for the next
        // case are picked up when one starts.
        engine.destroy(d.object());
        frames(1);
    }
}

TEST_F(DailyRewardsTest, TheListWrapsAfterItsLastEntryAndAShortenedListStartsOver) {
    store->setInt("Next_Reward_Index", 6);
    // Exactly 23 hours is the boundary and counts as ready, already at the check made on starting.
    claimedHoursAgo(23);
    DailyRewards& last = start();
    ASSERT_TRUE(last.isRewardReady);
    EXPECT_EQ(text("Amount"), "+500");
    last.OnClaimButtonClick();
    // Index 6 is the last of seven, so 6 + 1 = 7 wraps to 0 and the first reward is on show again.
    EXPECT_EQ(store->getInt("Next_Reward_Index"), 0);
    EXPECT_EQ(text("Amount"), "+50");
    engine.destroy(last.object());
    frames(1);

    // Index 9 cannot be used with seven entries. It is put back to 0 both in the component and in
    // the store, with a warning, and the reward that was due stays claimable.
    store->setInt("Next_Reward_Index", 9);  // stored while the list was longer
    claimedHoursAgo(23);
    DailyRewards& d = start();
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "Daily reward 9 is not in the list of 7"));
    EXPECT_EQ(d.nextRewardIndex, 0);
    EXPECT_EQ(store->getInt("Next_Reward_Index"), 0);
    ASSERT_TRUE(d.isRewardReady);
    EXPECT_EQ(text("Amount"), "+50");
}

TEST_F(DailyRewardsTest, AClaimTimeThatCannotBeReadStartsTheWaitAgainFromNow) {
    // Readable times are UTC text ending in Z. These samples are a regional date format, a date
    // without the Z, bytes that are not valid UTF-8, and a Z with no date before it.
    for (const char* bad : {"12/25/2025 10:00:00 PM", "2026-01-01 00:00:00", "\xff\xfe", "Z"}) {
        SCOPED_TRACE(bad);
        // Clearing the log makes sure the warning checked below comes from this round and not from
        // an earlier sample.
        log.clear();
        store->setString("Reward_Claim_Datetime", bad);
        DailyRewards& d = start();
        EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "cannot be read"));
        EXPECT_EQ(stored(), now());
        EXPECT_FALSE(d.isRewardReady);
        // The wait restarted from now, so a full 23 hours are needed, then enough stepped time for
        // the next 5-second check.
        clock->advance(23 * 3600.0);
        pass(5.1);
        EXPECT_TRUE(d.isRewardReady) << "the check went on and found the reward";
        engine.destroy(d.object());
        frames(1);
    }
}

TEST_F(DailyRewardsTest, TheButtonsOpenAndCloseThePanel) {
    DailyRewards& d = start();
    d.openButton->press();
    EXPECT_TRUE(panel->activeSelf());
    d.closeButton->press();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(d.openButton->listenerCount(), 1u) << "bound once by the component";
}

}  // namespace
}  // namespace game::test
