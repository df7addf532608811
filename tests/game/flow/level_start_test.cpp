// Level start and the mission counters of the first five levels.
#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

// Drives the gameplay scene from a chosen stored level and checks what is switched on at the start
// and what the mission counters then do. The tests share one path: startLevel stores the level,
// passes through the menu and loads the scene, then count feeds the checks one step at a time. A
// parameterised suite walks levels 0 to 4 through their thresholds, and single tests cover levels
// outside that range, a reload and a scene without its prompt and screen objects.
class LevelStartTest : public FlowTest {
  protected:
    // Loads GamePlay directly instead of pressing the menu button, which skips the loading delay.
    // The level must be stored before startAtMenu, because it is read once per run.
    void startLevel(int level) {
        store->setInt("Levels", level);
        startAtMenu();
        ASSERT_TRUE(engine.loadNow("GamePlay"));
        frames(1);
    }
    // Looked up on each call, so it still finds the current object after a test loads the scene
    // again.
    Check_Levels& checks() { return *Check_Levels::Instance; }
    void count(int n) {
        for (int i = 0; i < n; ++i)
            checks().Counter_Function();
    }
};

TEST_F(LevelStartTest, OnlyTheSelectedGroupAndItsFirstTargetAreOn) {
    // Level 3 is not the default, so a start that ignored the stored value would switch on group 0
    // and fail here.
    startLevel(3);
    for (int i = 0; i < levelGroups; ++i)
        EXPECT_EQ(on(groups[i]), i == 3) << i;
    EXPECT_TRUE(on(firstTarget[3]));
    EXPECT_FALSE(on(firstTarget[0]));
    EXPECT_TRUE(log.contains(grit::LogLevel::Info, "level value3"));
    EXPECT_FALSE(GamePlayHandler::Instance->AIStart);
}

// The counter steps of one level: when the second half starts, with which prompt, and whether
// the count wins the level.
struct CounterCase {
    int level;
    int secondHalfAt;  // 0: never
    // Must not be null: the test reads its first character, and an empty string means no prompt is
    // expected.
    const char* prompt;
    int winAt;  // 0: never
};

class MissionCounter : public LevelStartTest, public ::testing::WithParamInterface<CounterCase> {};

TEST_P(MissionCounter, SecondHalfAndWinFollowTheExactCount) {
    const CounterCase& p = GetParam();
    startLevel(p.level);
    const ObjectRef half = secondHalf[p.level];
    // At least 16 counts, since max(8, 0, 15) + 1 is 16 for level 0. Running past the thresholds
    // shows that what was switched on stays on.
    const int steps = std::max({p.secondHalfAt, p.winAt, 15}) + 1;
    for (int n = 1; n <= steps; ++n) {
        // Cleared before each count, so any text found afterwards was set by that count and not
        // left from an earlier one.
        widgets::setText(promptText, "");
        count(1);
        const bool halfNow = p.secondHalfAt && n >= p.secondHalfAt;
        EXPECT_EQ(on(half), halfNow) << "count " << n;
        // The second half stays on from its count onward, but the prompt belongs to one count
        // only: level 0 expects it at 8 and an empty text again at 9.
        const bool promptNow = n == p.secondHalfAt && p.prompt[0];
        EXPECT_EQ(widgets::text(promptText), promptNow ? p.prompt : "") << "count " << n;
        EXPECT_EQ(UIManager::Instance->winStarted(), p.winAt && n >= p.winAt) << "count " << n;
    }
    // The counter keeps rising after the second half and after the win.
    EXPECT_EQ(checks().targetCounter, steps);
    EXPECT_FALSE(on(secondHalf[3]));  // the fourth second half is never used
}

INSTANTIATE_TEST_SUITE_P(
    Levels, MissionCounter,
    ::testing::Values(CounterCase{0, 8, "Now kill the enemy who have the bag in hand", 0},
                      CounterCase{1, 14, "Now kill two kidnaper and save the girl", 0},
                      CounterCase{2, 12, "Go to the point and blast the car", 13},
                      CounterCase{3, 0, "", 0},
                      // Checkpoints count toward level 4's second half, with no prompt.
                      CounterCase{4, 10, "", 0}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

TEST_F(LevelStartTest, SecondHalfPromptFadesInThroughTheObjectiveHandler) {
    startLevel(0);
    // The scene-start prompt fades in at 3 s and out at 10 s. After 12 s, a pending TextOff can
    // only come from the count below.
    run(12);  // past the scene-start prompt and its fade-out
    count(8);
    EXPECT_TRUE(engine.findFirst<UI_Fade>()->TextIn);
    EXPECT_TRUE(ObjectiveHandler::Instance->isCallPending("TextOff"));
}

TEST_F(LevelStartTest, LevelTwoSecondHalfDestroysTheAutoInstantiatedObject) {
    startLevel(2);
    // One short of level 2's threshold of 12, so the object must still be there.
    count(11);
    frames(1);
    EXPECT_TRUE(autoInstantiate);
    count(1);
    frames(1);
    EXPECT_FALSE(autoInstantiate);
    count(1);
    EXPECT_EQ(levels(), 3);  // the win stored the next level at once
}

TEST_F(LevelStartTest, LevelsAboveFourCountNothing) {
    startLevel(7);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(on(firstTarget[i]));
    // More than the highest threshold in the table, 14, so a zero counter means the steps were
    // ignored, not that too few were made.
    count(20);
    EXPECT_EQ(checks().targetCounter, 0);
    EXPECT_FALSE(UIManager::Instance->winStarted());
}

TEST_F(LevelStartTest, ALevelBeyondTheListSwitchesEveryGroupOff) {
    startLevel(40);
    for (int i = 0; i < levelGroups; ++i)
        EXPECT_FALSE(on(groups[i])) << i;
    GamePlayHandler& handler = *GamePlayHandler::Instance;
    EXPECT_EQ(handler.currentLevel(), nullptr);
    // A destroy count that satisfies level 5 must not satisfy a missing level.
    handler.countDestroies = 3;
    EXPECT_FALSE(handler.missionTargetReached());
    count(3);
    EXPECT_EQ(checks().targetCounter, 0);
}

TEST_F(LevelStartTest, MissionTargetsAreComparedForEquality) {
    startLevel(5);
    GamePlayHandler& handler = *GamePlayHandler::Instance;
    ASSERT_NE(handler.currentLevel(), nullptr);
    handler.countDestroies = 2;
    EXPECT_FALSE(handler.missionTargetReached());
    handler.countDestroies = 3;
    EXPECT_TRUE(handler.missionTargetReached());
}

TEST_F(LevelStartTest, LevelFourFunctionWinsAtExactlyTwoDestroys) {
    startLevel(4);
    GamePlayHandler& handler = *GamePlayHandler::Instance;
    handler.countDestroies = 1;
    // Called by name first, which also checks that the method is registered; the second call is
    // direct.
    ASSERT_TRUE(engine.types().invoke(handler, "Level4_function"));
    EXPECT_FALSE(UIManager::Instance->winStarted());
    handler.countDestroies = 2;
    handler.Level4_function();
    EXPECT_TRUE(UIManager::Instance->winStarted());
}

TEST_F(LevelStartTest, CountersStartAgainWithEachLoad) {
    startLevel(0);
    count(5);
    GamePlayHandler::Instance->countDestroies = 4;
    ASSERT_TRUE(engine.loadNow("GamePlay"));
    frames(1);
    EXPECT_EQ(checks().targetCounter, 0);
    EXPECT_EQ(GamePlayHandler::Instance->countDestroies, 0);
}

TEST_F(LevelStartTest, CountersWithoutPromptOrScreensStillSwitchTheSecondHalf) {
    // A stripped scene: no ObjectiveHandler, no UIManager.
    scenes->builders["Bare"] = [this](grit::Engine& e) {
        buildGameplay(e);
        e.destroy(*e.findByName("ObjectiveHandler"));
        e.destroy(*e.findByName("UIManager"));
    };
    store->setInt("Levels", 2);
    ASSERT_TRUE(engine.loadNow("Bare"));
    frames(1);
    // Passes both 12, where level 2 wants its prompt, and 13, where it wins, so each missing
    // object is asked for and logged.
    count(13);
    EXPECT_TRUE(on(secondHalf[2]));
    EXPECT_EQ(levels(), 2);  // no screens, no win
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "no ObjectiveHandler"));
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "no UIManager"));
}

}  // namespace
}  // namespace game::test
