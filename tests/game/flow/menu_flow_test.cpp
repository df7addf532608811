// Menu and scene flow: the story and wave modes after the loading delay, the one manager
// that lives for the run, and a gameplay scene started without the menu.
#include "tests/game/flow/flow_fixture.h"

namespace game::test {
namespace {

using MenuFlowTest = FlowTest;

// Follows the player from the main menu into a gameplay scene and back, checking which scene
// opens, when it opens and which objects outlive a load. The menu buttons start a delay of about
// three seconds, so tests press one, advance the clock and then read the active scene name. The
// level comes from the store and reaches the scene through one manager that survives loads, so a
// test writes the store before the menu or scene starts.
struct StoryStart {
    int storedLevel;  // -1: never stored
    const char* scene;
    int groupOn;  // -1: none
};

class StoryMode : public FlowTest, public ::testing::WithParamInterface<StoryStart> {};

TEST_P(StoryMode, LoadsTheSceneOfTheStoredLevelAfterTheDelay) {
    const StoryStart& p = GetParam();
    // With -1 the key stays unset, which must play as level 0.
    if (p.storedLevel >= 0) store->setInt("Levels", p.storedLevel);
    startAtMenu();
    frames(1);
    MainMenuHandler::Instance->ClassicMode();
    EXPECT_TRUE(on(menuLoading));

    // Half of the three-second delay, so the bar is half full. The next two runs end at 2.9 s,
    // still in the menu, and at 3.1 s, in the new scene.
    run(1.5);
    EXPECT_NEAR(widgets::fill(menuLoadingFill), 0.5f, 0.02f);
    run(1.4);
    EXPECT_EQ(engine.activeSceneName(), "MainMenu");
    run(0.2);
    EXPECT_EQ(engine.activeSceneName(), p.scene);
    EXPECT_EQ(GamePlayHandler::Instance->Levelno, p.storedLevel < 0 ? 0 : p.storedLevel);
    for (int i = 0; i < levelGroups; ++i)
        EXPECT_EQ(on(groups[i]), i == p.groupOn) << i;
    EXPECT_TRUE(on(environment));
}

// Level 15 is the last that opens GamePlay and 16 the first that opens OperationMode. There the
// expected group is -1, which matches no index, so every group must be off.
INSTANTIATE_TEST_SUITE_P(Levels, StoryMode,
                         ::testing::Values(StoryStart{-1, "GamePlay", 0},
                                           StoryStart{15, "GamePlay", 15},
                                           StoryStart{16, "OperationMode", -1}));

TEST_F(MenuFlowTest, WaveModeAlwaysOpensOperationMode) {
    // In story mode level 3 would open GamePlay, so the scene reached below shows that the stored
    // level plays no part.
    store->setInt("Levels", 3);
    startAtMenu();
    frames(1);
    MainMenuHandler::Instance->ZombieMod();
    EXPECT_TRUE(on(menuLoading));
    run(3.1);
    EXPECT_EQ(engine.activeSceneName(), "OperationMode");
}

TEST_F(MenuFlowTest, APressedTwiceLoadsOnce) {
    startAtMenu();
    frames(1);
    // Taken after the menu has loaded, so only loads caused by the presses are counted.
    const int loads = engine.loadCount();
    MainMenuHandler::Instance->ClassicMode();
    run(1);
    MainMenuHandler::Instance->ClassicMode();
    // The second press comes 1 s into the delay, so a load of its own would be due near 4 s.
    // Running on to 7 s leaves time for it to show.
    run(6);
    EXPECT_EQ(engine.loadCount(), loads + 1);
    EXPECT_EQ(engine.activeSceneName(), "GamePlay");
}

TEST_F(MenuFlowTest, ReturningToTheMenuKeepsTheOneManager) {
    store->setInt("Levels", 2);
    startAtMenu();
    frames(1);
    grit::Ref<GameManager> manager = GameManager::Instance;
    SceneObject& enemy = engine.createObject("Enemy");
    // Keeps this enemy alive through both loads, so the list must drop the scene's enemy without
    // being emptied.
    enemy.keepAcrossLoads();
    manager->EnemiesAlive.push_back(&enemy);
    // An enemy of the scene goes with it and must not be counted as alive afterwards.
    manager->EnemiesAlive.push_back(&engine.createObject("SceneEnemy"));
    grit::Ref<MainMenuHandler> firstMenu = MainMenuHandler::Instance;
    // Kept as a raw pointer for comparison only; it must not be dereferenced after the loads
    // below, when the record has been replaced.
    SaveData* firstRecord = SaveData::Instance.get();

    ASSERT_TRUE(engine.loadNow("GamePlay"));
    frames(2);
    store->setInt("Levels", 9);  // read once per run: not seen again
    ASSERT_TRUE(engine.loadNow("MainMenu"));
    frames(2);

    EXPECT_TRUE(GameManager::Instance == manager);
    EXPECT_EQ(manager->Level_Selected, 2);
    ASSERT_EQ(manager->EnemiesAlive.size(), 1u);
    EXPECT_TRUE(manager->EnemiesAlive[0] == &enemy);
    std::vector<GameManager*> all;
    engine.findAll(all, true);
    EXPECT_EQ(all.size(), 1u);  // the menu's copy removed itself
    EXPECT_FALSE(firstMenu);
    EXPECT_TRUE(MainMenuHandler::Instance);
    EXPECT_NE(SaveData::Instance.get(), firstRecord);
}

TEST_F(MenuFlowTest, GameplayWithoutTheMenuMakesItsOwnManager) {
    store->setInt("Levels", 4);
    // No frame runs before the checks below, so the manager must be made, and the level's objects
    // switched on, during the load itself.
    ASSERT_TRUE(engine.loadNow("GamePlay"));
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_EQ(GameManager::Instance->Level_Selected, 4);
    EXPECT_TRUE(on(groups[4]));
    EXPECT_TRUE(on(firstTarget[4]));
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "No GameManager"));
    frames(2);
    // The made manager survives the next load like the menu's would.
    ASSERT_TRUE(engine.loadNow("GamePlay"));
    std::vector<GameManager*> all;
    engine.findAll(all, true);
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(MenuFlowTest, ANegativeStoredLevelPlaysLevelZero) {
    store->setInt("Levels", -3);
    startAtMenu();
    EXPECT_EQ(GameManager::Instance->Level_Selected, 0);
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "negative"));
}

TEST_F(MenuFlowTest, GunButtonAndBackSwitchTheMenuPanels) {
    startAtMenu();
    // The panels switch within the call; no frame is needed before checking them.
    MainMenuHandler::Instance->OnClickGunSelection();
    EXPECT_TRUE(on(gunPanel));
    EXPECT_FALSE(on(menuMain));
    MainMenuHandler::Instance->MainMenu();
    EXPECT_FALSE(on(gunPanel));
    EXPECT_TRUE(on(menuMain));
}

TEST_F(MenuFlowTest, MenuButtonsAreCallableByName) {
    startAtMenu();
    frames(1);
    ASSERT_TRUE(engine.types().invoke(*MainMenuHandler::Instance, "ZombieMod"));
    run(3.1);
    EXPECT_EQ(engine.activeSceneName(), "OperationMode");
}

}  // namespace
}  // namespace game::test
