// The win sequence, the fail panel, pause, and the ways out of a gameplay scene.
#include <sqlite3.h>

#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

class MissionOutcomeTest : public FlowTest {
  protected:
    void startLevel(int level, const char* scene = "GamePlay") {
        store->setInt("Levels", level);
        startAtMenu();
        frames(1);
        ASSERT_TRUE(engine.loadNow(scene));
        frames(1);
    }
    UIManager& ui() { return *UIManager::Instance; }
};

TEST_F(MissionOutcomeTest, WinningStoresTheLevelAtOnceAndPaysASecondLater) {
    startLevel(0);
    const int before = coins();  // the menu's first-launch grant
    reach->set(grit::Reachability::LocalArea);
    ui().MissionComplete();
    EXPECT_EQ(levels(), 1);
    EXPECT_TRUE(log.contains(grit::LogLevel::Info, "levels save Value 1"));
    EXPECT_FALSE(on(winPanel));
    EXPECT_EQ(coins(), before);

    run(0.9);
    EXPECT_FALSE(on(winPanel));
    EXPECT_EQ(coins(), before);
    run(0.2);
    EXPECT_TRUE(on(winPanel));
    EXPECT_EQ(coins(), before + 300);
    EXPECT_EQ(store->getInt("Coin"), 0);
    EXPECT_FALSE(log.contains("No Internet"));
}

// Another program holds the store while the game starts (a backup tool, a second copy of the
// game) and lets go before the win, or only after it: the win reaches the file once it can, and
// the log never calls a win stored that is only in memory.
struct LockedStart {
    const char* what;
    const char* lock;
    bool releasedBeforeTheWin;
    const char* line;
    int levelsAfter, coinsAfter;
};

class LockedStoreAtStart : public MissionOutcomeTest,
                           public ::testing::WithParamInterface<LockedStart> {};

TEST_P(LockedStoreAtStart, TheWinReachesTheFile) {
    const LockedStart& c = GetParam();
    const std::string path = (dataDir / "progress.db").string();
    {
        grit::KeyValueStore seed(path);
        for (auto [key, value] : {std::pair{"Start", 1},
                                  {"Coins", 800},
                                  {"Energy", 40},
                                  {"Daimonds", 100},
                                  {"Levels", 1}})
            seed.setInt(key, value);
    }
    // The holder's last commit stays in the log file while it holds the store.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA wal_autocheckpoint = 0; "
                           "UPDATE kv SET value = 2 WHERE key = 'Levels'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, c.lock, nullptr, nullptr, nullptr), SQLITE_OK);
    auto release = [&] {
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(holder);
    };

    store = std::make_shared<grit::KeyValueStore>(path, grit::StoreOptions{20, 20});
    engine.provide<grit::KeyValueStore>(store);
    startAtMenu();
    frames(1);
    ASSERT_TRUE(engine.loadNow("GamePlay"));
    frames(1);
    if (c.releasedBeforeTheWin) release();
    ui().MissionComplete();
    run(1.1);
    EXPECT_TRUE(log.contains(grit::LogLevel::Info, c.line)) << log.texts().back();
    if (!c.releasedBeforeTheWin) release();

    // The game ends.
    engine.provide<grit::KeyValueStore>(std::make_shared<grit::KeyValueStore>());
    store.reset();
    grit::KeyValueStore file(path);
    EXPECT_EQ(file.getInt("Levels"), c.levelsAfter);
    EXPECT_EQ(file.getInt("Coins"), c.coinsAfter);
    EXPECT_EQ(file.getInt("Daimonds"), 100) << "the first-launch grant is not paid again";
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockedStoreAtStart,
    ::testing::Values(
        // The values, the log's last commit included, are read under a writer's lock.
        LockedStart{"Writer", "BEGIN IMMEDIATE", true, "Mission won: level 3 stored, 1100 coins", 3,
                    1100},
        // Nothing can be read under an exclusive lock: the run starts at level 0, and what the
        // file holds wins over what the run wrote without knowing it.
        LockedStart{"Exclusive",
                    "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; SELECT 1 FROM kv", true,
                    "Mission won: level 2 stored, 1100 coins", 2, 1100},
        // Let go only after the win: kept in memory, and saved when the game ends.
        LockedStart{"ReleasedAfterTheWin", "BEGIN IMMEDIATE", false,
                    "Mission won: level 3 kept in memory, 1100 coins", 3, 1100}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(MissionOutcomeTest, OfflineWinStillSavesAndPays) {
    startLevel(0);
    const int before = coins();
    reach->set(grit::Reachability::NotReachable);
    ui().MissionComplete();
    run(1.1);
    EXPECT_EQ(levels(), 1);
    EXPECT_EQ(coins(), before + 300);
}

TEST_F(MissionOutcomeTest, ASecondWinInTheSameLoadIsIgnored) {
    startLevel(2);
    const int before = coins();
    ui().MissionComplete();
    ui().MissionComplete();
    UIManager::StartWinOnInstance();
    run(2);
    EXPECT_EQ(levels(), 3);
    EXPECT_EQ(coins(), before + 300);
    EXPECT_EQ(log.count("levels save Value"), 1);
}

TEST_F(MissionOutcomeTest, TheWinPaysWithoutAnyCurrencyStoreAlive) {
    startLevel(0);
    ASSERT_FALSE(CoinsManager::instance);  // the menu's store went with the menu
    store->setInt("Coins", 500);
    ui().MissionComplete();
    run(1.1);
    EXPECT_EQ(coins(), 800);
}

TEST_F(MissionOutcomeTest, LeavingDuringTheWaitSavesTheLevelButPaysNothing) {
    for (const char* way : {"restart", "menu"}) {
        store->setInt("Start", 1);  // no first-launch grant
        store->setInt("Coins", 0);
        startLevel(0);
        GameManager::Instance->Level_Selected = 0;
        ui().MissionComplete();
        run(0.5);
        if (std::string(way) == "restart") {
            ui().OnRestartClick();
            frames(1);
            EXPECT_EQ(engine.activeSceneName(), "GamePlay");
        } else {
            // The menu load itself comes after the wait; stop the sequence the way a load does.
            ASSERT_TRUE(engine.loadNow("MainMenu"));
        }
        run(2);
        EXPECT_EQ(levels(), 1) << way;
        EXPECT_EQ(coins(), 0) << way;
    }
}

struct NextCase {
    int wonLevel;
    const char* scene;
};

class NextButton : public MissionOutcomeTest, public ::testing::WithParamInterface<NextCase> {};

TEST_P(NextButton, ChoosesTheSceneFromTheNewLevel) {
    startLevel(GetParam().wonLevel, GetParam().wonLevel < 16 ? "GamePlay" : "OperationMode");
    ui().MissionComplete();
    run(1.1);
    ui().OnClickNext();
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), GetParam().scene);
    EXPECT_EQ(GamePlayHandler::Instance->Levelno, GetParam().wonLevel + 1);
}

// The next button tests < 15 on the new level, the menu < 16: kept as they are.
INSTANTIATE_TEST_SUITE_P(Levels, NextButton,
                         ::testing::Values(NextCase{13, "GamePlay"}, NextCase{14, "OperationMode"},
                                           NextCase{20, "OperationMode"}));

TEST_F(MissionOutcomeTest, RestartAlwaysLoadsGamePlayAtNormalSpeed) {
    startLevel(17, "OperationMode");
    ui().OnPuaseBtnClick();
    ui().OnRestartClick();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "GamePlay");
}

TEST_F(MissionOutcomeTest, PauseThenMenuStillReachesTheMenu) {
    startLevel(1);
    ui().OnPuaseBtnClick();
    EXPECT_TRUE(on(pausePanel));
    EXPECT_EQ(engine.time().timeScale, 0.0f);
    run(5);  // paused: nothing moves
    EXPECT_EQ(engine.activeSceneName(), "GamePlay");

    ui().OnMenuBtnClicked();
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_TRUE(on(loadingPanel));
    run(2.9);
    EXPECT_EQ(engine.activeSceneName(), "GamePlay");
    run(0.2);
    EXPECT_EQ(engine.activeSceneName(), "MainMenu");
}

TEST_F(MissionOutcomeTest, PauseStretchesTheWinWaitAndResumeEndsIt) {
    startLevel(0);
    const int before = coins();
    ui().MissionComplete();
    ui().OnPuaseBtnClick();
    run(3);
    EXPECT_EQ(coins(), before);
    ui().OnResumeBtnClick();
    EXPECT_FALSE(on(pausePanel));
    run(1.1);
    EXPECT_EQ(coins(), before + 300);
}

TEST_F(MissionOutcomeTest, FailShowsTheFailPanelAndNothingElse) {
    startLevel(0);
    ASSERT_TRUE(engine.types().invoke(ui(), "MissionFailed"));
    EXPECT_TRUE(on(failPanel));
    EXPECT_EQ(engine.time().timeScale, 1.0f);
    EXPECT_EQ(levels(), 0);
}

TEST_F(MissionOutcomeTest, TheFaderMovesOpacityAtItsRateWithScaledTime) {
    startLevel(0);
    UI_Fade& fade = *engine.findFirst<UI_Fade>();
    fade.TextIn = true;
    fade.TextOut = false;
    frames(16);  // a quarter second
    EXPECT_NEAR(fade.opacity(), 0.375f, 1e-4);
    frames(48);
    EXPECT_FLOAT_EQ(fade.opacity(), 1.0f);
    fade.FadeOut();
    frames(32);
    EXPECT_NEAR(fade.opacity(), 0.25f, 1e-4);
    fade.TextOut = false;
    frames(32);
    EXPECT_NEAR(fade.opacity(), 0.25f, 1e-4);
    fade.FadeOut();
    engine.setTimeScale(0);
    frames(32);
    EXPECT_NEAR(fade.opacity(), 0.25f, 1e-4);
}

}  // namespace
}  // namespace game::test
