// The scene files the game ships: every button reaches a method its target has, panels start in
// the right state, the level groups follow the level table, the gun shop has its guns, and the
// menu's buttons lead where they should when tapped.
#include <algorithm>
#include <cmath>
#include <set>

#include "engine/platform/kv_store.h"
#include "engine/render/components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/common/widgets.h"
#include "game/economy/coins_manager.h"
#include "game/economy/gun_selection.h"
#include "game/economy/turntable.h"
#include "game/flow/check_levels.h"
#include "game/flow/countdowns.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/loading_bar.h"
#include "game/flow/main_menu_handler.h"
#include "game/flow/objective_handler.h"
#include "game/flow/sound_manager.h"
#include "game/flow/ui_fade.h"
#include "game/flow/ui_manager.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

using grit::SceneObject;

// Checks the shipped scenes from two sides: first the wiring stored in the scene files, then what
// happens when the menu is played through. The parameterised tests load each scene on its own and
// inspect its objects, while the menu tests start from a loaded main menu and move on by taps,
// stepped time or direct loads. The level chosen in GameManager is carried across loads and
// decides which group a gameplay scene switches on. Pointers taken from a scene's managers hold
// only until the next load, so the tests fetch them afresh after it.
bool on(const grit::Ref<SceneObject>& o) {
    return o && o->activeInHierarchy();
}
// Reads the object's own flag, where the function above also needs every parent active. A panel
// that is switched on under a hidden parent is true here and false there, so "starts hidden"
// checks use this one.
bool onSelf(const grit::Ref<SceneObject>& o) {
    return o && o->activeSelf();
}

// The index is padded to two digits, so 3 gives "Levels/Level_03" and 12 gives "Levels/Level_12".
// The names in the scene files must keep that form.
std::string levelPath(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "Levels/Level_%02d", i);
    return buf;
}

class ShippedSceneTest : public SceneTest, public ::testing::WithParamInterface<const char*> {};

// A button can act through calls stored in the scene or through listeners added by code, and
// either is enough. Stored calls name their method as text, so a renamed method would break them
// without a build error; this test finds that.
TEST_P(ShippedSceneTest, LoadsAndEveryButtonReachesAMethodOfItsTarget) {
    load(GetParam());
    frames(1);  // components that bind their own buttons do so before their first frame
    const auto buttons = all<grit::Button>();
    ASSERT_FALSE(buttons.empty());
    for (grit::Button* b : buttons) {
        const std::string where = b->object().path();
        EXPECT_FALSE(b->onClick.empty() && b->listenerCount() == 0) << where << " does nothing";
        for (const grit::BoundCall& c : b->onClick) {
            ASSERT_TRUE(c.target) << where << ": no target for " << c.method;
            bool found = false;
            // A stored call names an object and not a component, so the method may sit on any
            // component of the target.
            for (const auto& comp : c.target->components())
                found = found || comp->type().method(c.method);
            EXPECT_TRUE(found) << where << ": " << c.target->path() << " has no method "
                               << c.method;
        }
    }
    // Inactive objects are searched too, so a text in a panel that starts hidden is covered.
    for (grit::Text* t : all<grit::Text>())
        EXPECT_TRUE(t->object().getComponentInParent<grit::Canvas>())
            << t->object().path() << " is not under a canvas";
}

TEST_P(ShippedSceneTest, GameplayPanelsAreWiredAndStartHidden) {
    if (std::string(GetParam()) == "MainMenu") GTEST_SKIP() << "the menu has no gameplay panels";
    load(GetParam());
    UIManager* ui = UIManager::Instance.get();
    ASSERT_TRUE(ui);
    // Pointers to the manager's own fields, so each can be checked for being set before it is
    // followed.
    const grit::Ref<SceneObject>* panels[] = {
        &ui->WinPanelActive, &ui->PausePanel, &ui->loadingPanel, &ui->failPanel,
        &ui->popup,          &ui->complete,   &ui->failed};
    std::set<SceneObject*> distinct;
    for (const auto* p : panels) {
        ASSERT_TRUE(*p);
        EXPECT_FALSE((*p)->activeSelf()) << (*p)->path() << " starts shown";
        EXPECT_TRUE((*p)->getComponentInParent<grit::Canvas>()) << (*p)->path();
        distinct.insert(p->get());
    }
    // Two fields wired to the same object would pass the checks one by one. The set then holds six
    // entries against seven fields, and this line fails.
    EXPECT_EQ(distinct.size(), std::size(panels));
    EXPECT_TRUE(ui->loadingPanel->getComponent<LoadingBar>());

    // The pause button sits in the HUD and pauses through the manager.
    auto* pause = need("GameCanvas/HUD/PauseButton").getComponent<grit::Button>();
    ASSERT_TRUE(pause && pause->onClick.size() == 1);
    // The method is bound by this exact spelling, so renaming it means changing the scene files as
    // well.
    EXPECT_EQ(pause->onClick[0].method, "OnPuaseBtnClick");
    EXPECT_EQ(pause->onClick[0].target.get(), &ui->object());

    // The prompt panel fades through its canvas group and lets touches through.
    SceneObject& prompt = need("GameCanvas/PromptPanel");
    ASSERT_TRUE(prompt.getComponent<UI_Fade>());
    ASSERT_TRUE(prompt.getComponent<grit::CanvasGroup>());
    // The panel stays active and is hidden by its alpha alone, so it must not block touches or it
    // would swallow taps meant for what lies beneath.
    EXPECT_EQ(prompt.getComponent<grit::CanvasGroup>()->alpha, 0);
    EXPECT_FALSE(prompt.getComponent<grit::CanvasGroup>()->blocksRaycasts);

    // The win panel shows the coin balance.
    CoinsManager* coins = ui->object().getComponent<CoinsManager>();
    ASSERT_TRUE(coins && coins->coin_Text);
    EXPECT_TRUE(coins->coin_Text->isChildOf(*ui->WinPanelActive));
    EXPECT_TRUE(coins->coin_Text->getComponent<grit::Text>());

    // Countdowns show in the HUD's countdown line.
    SceneObject& countdown = need("GameCanvas/HUD/Countdown");
    // Either loop may have nothing to visit, as a scene may use just one of the two kinds; the sum
    // below makes sure they are not both empty.
    for (GamePlayTimer* t : all<GamePlayTimer>())
        EXPECT_EQ(t->TimerUI.get(), &countdown) << t->object().path();
    for (TriggerInstruction* t : all<TriggerInstruction>()) {
        EXPECT_EQ(t->TimerUI.get(), &countdown) << t->object().path();
        EXPECT_TRUE(t->missionObjects) << t->object().path();
        EXPECT_FALSE(t->triggerInstruction.empty()) << t->object().path();
    }
    EXPECT_GE(all<GamePlayTimer>().size() + all<TriggerInstruction>().size(), 1u)
        << "each gameplay scene has a level against the clock";

    GamePlayHandler* gp = GamePlayHandler::Instance.get();
    ASSERT_TRUE(gp);
    EXPECT_TRUE(on(gp->Environment));
    EXPECT_TRUE(gp->Environment->getComponentInChildren<grit::render::Camera>());
    EXPECT_TRUE(gp->Environment->getComponentInChildren<grit::render::Light>());
    EXPECT_TRUE(gp->player && gp->player->compareTag("Player"));
    EXPECT_TRUE(Check_Levels::Instance);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedSceneTest,
                         ::testing::Values("MainMenu", "GamePlay", "OperationMode"));

class MenuSceneTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        load("MainMenu");
        frames(1);
    }
    MainMenuHandler& menu() { return *MainMenuHandler::Instance.get(); }
    Gun_Selection& shop() { return *need("MenuCanvas/GunPanel").getComponent<Gun_Selection>(); }
    // Returns the index of the one gun on show, -1 for none and -2 for more than one. With guns 1
    // and 3 both on, the value goes from -1 to 1 and then to -2, where it stays, so a comparison
    // with an index also proves that no other gun is visible.
    int shownGun() {
        int shown = -1;
        const auto& guns = shop().GunData;
        for (size_t i = 0; i < guns.size(); ++i)
            if (on(guns[i].Gun)) shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
};

TEST_F(MenuSceneTest, StartsOnTheMainPanelWithTheManagersInPlace) {
    ASSERT_TRUE(MainMenuHandler::Instance);
    EXPECT_EQ(menu().mainMenu.get(), at("MenuCanvas/MainPanel"));
    EXPECT_EQ(menu().GunPanel.get(), at("MenuCanvas/GunPanel"));
    EXPECT_EQ(menu().LoadingPanel.get(), at("MenuCanvas/LoadingPanel"));
    EXPECT_TRUE(on(menu().mainMenu));
    EXPECT_FALSE(onSelf(menu().GunPanel));
    EXPECT_FALSE(onSelf(menu().LoadingPanel));
    ASSERT_TRUE(GameManager::Instance);
    // The manager has to outlive the menu because it carries the chosen level into the gameplay
    // scene.
    EXPECT_TRUE(GameManager::Instance->object().keptAcrossLoads());
    ASSERT_TRUE(SoundManager::instance);
    EXPECT_TRUE(SoundManager::instance->object().keptAcrossLoads());
    EXPECT_EQ(SoundManager::instance->musicPlaying(), "sounds/music_menu_loop.wav");

    auto* bar = menu().LoadingPanel->getComponent<LoadingBar>();
    ASSERT_TRUE(bar && bar->fill);
    auto* fill = bar->fill->getComponent<grit::Image>();
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->type, grit::Image::Type::Filled);
    // The bar fills by its own time while the handler waits for its own delay. If the two
    // differed, the scene would change before the bar was full or leave a full bar standing.
    EXPECT_FLOAT_EQ(bar->seconds, static_cast<float>(MainMenuHandler::kLoadingDelay));

    // The first launch pays its grant and the balance shows on the menu.
    ASSERT_TRUE(CoinsManager::instance);
    // The amount depends on an empty store, which the fresh data directory of each test provides.
    EXPECT_EQ(widgets::text(CoinsManager::instance->coin_Text), "500");
}

TEST_F(MenuSceneTest, TheGunShopHasFourGunsOfDistinctShapes) {
    Gun_Selection& s = shop();
    ASSERT_GE(s.GunData.size(), 4u);
    // The first gun is free, and the order check below then makes every later one cost more than
    // nothing.
    EXPECT_EQ(s.GunData[0].Price, 0);
    std::vector<float> lengths;
    for (size_t i = 0; i < s.GunData.size(); ++i) {
        const GunInfor& g = s.GunData[i];
        ASSERT_TRUE(g.Gun) << "gun " << i;
        EXPECT_FALSE(g.Gun->activeSelf()) << "gun " << i << " shows before the shop opens";
        EXPECT_TRUE(g.Gun->isChildOf(*menu().GunPanel));
        EXPECT_GE(g.Price, 0);
        if (i > 0) {
            EXPECT_GT(g.Price, s.GunData[i - 1].Price) << "guns in order of price";
        }
        // The model turns on the stand and is built of parts; its length is its silhouette.
        auto* turn = g.Gun->getComponentInChildren<Turntable>(true);
        ASSERT_TRUE(turn) << "gun " << i;
        std::vector<grit::render::MeshRenderer*> parts;
        turn->object().getComponentsInChildren(parts, true);
        EXPECT_GE(parts.size(), 5u) << "gun " << i;
        // Starts inverted so that the first part sets both ends. A part centred at x 1.0 with
        // scale 0.4 spans 0.8 to 1.2, and the gun's length is the distance between the outermost
        // ends. Rotation is not taken into account, so the figure is the extent along world x for
        // parts aligned with it.
        float lo = 1e9f, hi = -1e9f;
        for (auto* p : parts) {
            const grit::Vec3 c = p->object().position();
            const float half = 0.5f * p->object().lossyScale().x;
            lo = std::min(lo, c.x - half);
            hi = std::max(hi, c.x + half);
        }
        lengths.push_back(hi - lo);
        // Its card names the gun and rates it with four bars.
        auto* name = g.Gun->findChild("Name");
        ASSERT_TRUE(name && name->getComponent<grit::Text>());
        EXPECT_FALSE(name->getComponent<grit::Text>()->text.empty());
        std::vector<grit::Image*> bars;
        g.Gun->findChild("Stats")->getComponentsInChildren(bars, true);
        // Only filled images count as bars; other images under the same node, such as a backing,
        // do not disturb the count.
        EXPECT_EQ(
            std::count_if(bars.begin(), bars.end(),
                          [](grit::Image* im) { return im->type == grit::Image::Type::Filled; }),
            4);
    }
    // Compares each pair once: four guns give six pairs. A model copied from another gun with only
    // its colours changed would fail here.
    for (size_t a = 0; a < lengths.size(); ++a)
        for (size_t b = a + 1; b < lengths.size(); ++b)
            EXPECT_GT(std::fabs(lengths[a] - lengths[b]), 0.1f)
                << "guns " << a << " and " << b << " are the same length";
    EXPECT_TRUE(s.Gun_Price && s.Coin_Text && s.Play_Button && s.Buy_Button && s.Next && s.Prev);
    EXPECT_EQ(s.gun_SelectPenal.get(), menu().GunPanel.get());
}

// One test walks the whole visit because each step relies on the last: the first grant of 500 is
// exactly the price of the second gun, so buying it leaves 0.
TEST_F(MenuSceneTest, TappingThroughTheGunShop) {
    tap("MenuCanvas/MainPanel/GunShopButton");
    EXPECT_TRUE(on(menu().GunPanel));
    EXPECT_FALSE(on(menu().mainMenu));
    EXPECT_EQ(shownGun(), 0);
    EXPECT_EQ(widgets::text(shop().Gun_Price), "Price:0");
    EXPECT_EQ(widgets::text(shop().Coin_Text), "500");
    EXPECT_TRUE(on(shop().Play_Button));
    EXPECT_FALSE(on(shop().Buy_Button));

    // At the first gun there is nothing before it, so the back arrow is hidden through its image
    // until the shop moves on.
    EXPECT_FALSE(widgets::imageVisible(shop().Prev));
    EXPECT_TRUE(widgets::imageVisible(shop().Next));
    tap("MenuCanvas/GunPanel/NextButton");
    EXPECT_EQ(shownGun(), 1);
    EXPECT_TRUE(widgets::imageVisible(shop().Prev));
    EXPECT_EQ(widgets::text(shop().Gun_Price), "Price:500");
    EXPECT_TRUE(on(shop().Buy_Button));
    tap("MenuCanvas/GunPanel/BuyButton");
    // Read from the coins manager and not from the label, so it proves the purchase was charged
    // and not merely displayed.
    EXPECT_EQ(CoinsManager::t_currentAmount(engine, Treasurery::Coins), 0);
    EXPECT_TRUE(on(shop().Play_Button));
    EXPECT_FALSE(on(shop().Buy_Button));

    tap("MenuCanvas/GunPanel/BackButton");
    EXPECT_TRUE(on(menu().mainMenu));
    EXPECT_FALSE(on(menu().GunPanel));
    tap("MenuCanvas/MainPanel/GunShopButton");
    // The shop reopens on the gun just bought and not on the first one.
    EXPECT_EQ(shownGun(), 1);

    // Choosing closes the shop and goes back to the menu with the choice stored.
    tap("MenuCanvas/GunPanel/SelectButton");
    EXPECT_TRUE(on(menu().mainMenu));
    EXPECT_FALSE(on(menu().GunPanel));
    EXPECT_EQ(engine.service<grit::KeyValueStore>()->getInt("Selected"), 1);
}

// The bar takes 3 seconds, so 1.5 must show it half full, with 0.05 allowed for the frames the tap
// itself steps. The further 1.6 brings the total to 3.1, just past the load.
TEST_F(MenuSceneTest, TheStoryButtonLoadsLevelZeroAfterTheLoadingBar) {
    tap("MenuCanvas/MainPanel/StoryButton");
    EXPECT_TRUE(on(menu().LoadingPanel));
    auto fill = menu().LoadingPanel->getComponent<LoadingBar>()->fill;
    seconds(1.5);
    EXPECT_NEAR(widgets::fill(fill), 0.5f, 0.05f);
    EXPECT_EQ(engine.activeSceneName(), "MainMenu");
    seconds(1.6);
    ASSERT_EQ(engine.activeSceneName(), "GamePlay");
    frames(2);
    // The lookup throws when a group is missing, so this also proves that all sixteen groups
    // exist.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(need(levelPath(i)).activeSelf(), i == 0) << levelPath(i);
    EXPECT_TRUE(on(Check_Levels::Instance->TrainingTarget1));
    ASSERT_TRUE(ObjectiveHandler::Instance);
    // Every group has an objective handler of its own, so the shared instance must come from the
    // group that is switched on.
    EXPECT_TRUE(ObjectiveHandler::Instance->object().isChildOf(need(levelPath(0))));
    // The instruction is typed out over time; half a second is enough for its first word to be
    // there.
    seconds(0.5);
    EXPECT_NE(ObjectiveHandler::Instance->prompt().find("Training"), std::string::npos);
    EXPECT_EQ(SoundManager::instance->musicPlaying(), "sounds/music_gameplay_loop.wav");
}

TEST_F(MenuSceneTest, TheWaveButtonLoadsTheOperationScene) {
    tap("MenuCanvas/MainPanel/WaveButton");
    EXPECT_TRUE(on(menu().LoadingPanel));
    seconds(3.1);
    ASSERT_EQ(engine.activeSceneName(), "OperationMode");
    frames(2);
    // The lookup gives null for a missing object and the helper takes that as not shown, so its
    // absence is a plain failure and not an exception.
    EXPECT_TRUE(on(grit::Ref<SceneObject>(at("WaveMode"))));
    EXPECT_EQ(SoundManager::instance->musicPlaying(), "sounds/music_wave_loop.wav");
}

// Each level of the table is played in the scene the menu picks: its own group alone is on, and
// the first five switch on their first target.
TEST_F(MenuSceneTest, EveryLevelSwitchesOnItsOwnGroupAndFirstTarget) {
    // Runs past the last group on purpose, to cover a selection with nothing to play. Levels 0 to
    // 15 belong to the story scene and those from 16 up to the operation scene, which keeps the
    // same numbering.
    for (int level = 0; level <= 20; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        GameManager::Instance->Level_Selected = level;
        const char* sceneName = level < 16 ? "GamePlay" : "OperationMode";
        load(sceneName);
        frames(2);
        GamePlayHandler& gp = *GamePlayHandler::Instance.get();
        ASSERT_EQ(gp.Levelno, level);
        // Has to come before any indexing by level, which would run off the end of the list.
        if (level >= static_cast<int>(gp.Levels.size())) {
            // Beyond the last group: nothing is played.
            for (const auto& entry : gp.Levels)
                EXPECT_FALSE(onSelf(entry.Level)) << entry.Level->path();
            EXPECT_FALSE(gp.missionTargetReached());
            load("MainMenu");
            continue;
        }
        std::vector<SceneObject*> groups;
        for (SceneObject* c : need("Levels").children())
            groups.push_back(c);
        for (size_t i = 0; i < gp.Levels.size(); ++i) {
            const auto& entry = gp.Levels[i];
            // The operation scene may leave entries empty, since its list is indexed by the same
            // level numbers as the story's. In the story scene an empty entry is a failure.
            if (!entry.Level) {
                EXPECT_TRUE(level >= 16 || std::string(sceneName) == "OperationMode");
                continue;
            }
            // Ties the position in the list to the name in the scene, so two groups swapped in the
            // list are caught.
            EXPECT_EQ(entry.Level.get(), at(levelPath(static_cast<int>(i))));
            EXPECT_EQ(entry.Level->activeSelf(), static_cast<int>(i) == level) << i;
            // Each group types its own instruction into the scene's prompt line.
            std::vector<ObjectiveHandler*> oh;
            entry.Level->getComponentsInChildren(oh, true);
            ASSERT_EQ(oh.size(), 1u) << i;
            ASSERT_EQ(oh[0]->Instructions.size(), 1u);
            EXPECT_FALSE(oh[0]->Instructions[0].empty());
            // All the groups write to one line of text, which works because only one group is
            // active at a time.
            EXPECT_EQ(oh[0]->Text.get(), at("GameCanvas/PromptPanel/Text"));
        }
        if (level < 16) {
            ASSERT_EQ(gp.Levels.size(), 16u);
            // Counts the children in the scene and not the list, so a group that nobody listed is
            // noticed.
            EXPECT_EQ(groups.size(), 16u);
        } else {
            ASSERT_TRUE(gp.Levels[level].Level) << "no group for the level";
        }
        if (gp.Levels[level].Level) {
            ASSERT_TRUE(ObjectiveHandler::Instance);
            EXPECT_EQ(ObjectiveHandler::Instance->object().root(), &need("Levels"));
        }

        Check_Levels& cl = *Check_Levels::Instance.get();
        const grit::Ref<SceneObject> first[] = {cl.TrainingTarget1, cl.TrainingTarget2,
                                                cl.TrainingTarget3, cl.TrainingTarget4,
                                                cl.CheckpointTarget5};
        if (level < 16) {
            for (int t = 0; t < 5; ++t) {
                ASSERT_TRUE(first[t]) << "first target " << t;
                EXPECT_TRUE(first[t]->isChildOf(need(levelPath(t))));
                // For level 2 only the third target may be on; from level 5 up all five must be
                // off.
                EXPECT_EQ(first[t]->activeSelf(), t == level) << "first target " << t;
            }
            const grit::Ref<SceneObject> halves[] = {cl.nextHalf_mission1, cl.nextHalf_mission2,
                                                     cl.nextHalf_mission3, cl.nextHalf_mission5};
            // The fourth level has no second half, so position and level part ways at the end: the
            // entry at index 3 belongs to level 4.
            const int halfLevel[] = {0, 1, 2, 4};
            for (int h = 0; h < 4; ++h) {
                ASSERT_TRUE(halves[h]);
                EXPECT_TRUE(halves[h]->isChildOf(need(levelPath(halfLevel[h]))));
                // Second halves start switched off even in the level being played.
                EXPECT_FALSE(halves[h]->activeSelf());
            }
            ASSERT_TRUE(cl.autoInstantiate);
            EXPECT_TRUE(cl.autoInstantiate->isChildOf(need(levelPath(2))));
        }
        GameManager::Instance->Level_Selected = level;  // the load above must not change it
        load("MainMenu");
    }
}

// The player's rig starts on solid ground whichever level group is on (the training ground has
// its own floor; elsewhere the shared ground carries it).
TEST_F(MenuSceneTest, ThePlayerStandsOnTheGroundInEveryGameplayScene) {
    // One level on the training ground's own floor, one on the shared ground and one in the
    // operation scene.
    const std::pair<int, const char*> runs[] = {
        {0, "GamePlay"}, {9, "GamePlay"}, {17, "OperationMode"}};
    for (const auto& [level, sceneName] : runs) {
        SCOPED_TRACE(std::string(sceneName) + " level " + std::to_string(level));
        GameManager::Instance->Level_Selected = level;
        load(sceneName);
        GamePlayHandler& gp = *GamePlayHandler::Instance.get();
        ASSERT_TRUE(gp.player);
        // Taken straight after the load, before any frame has run, so a drop in the very first
        // step is measured too.
        const float startY = gp.player->position().y;
        seconds(2);
        // The tolerance leaves room for settling onto the floor and works both ways, catching a
        // fall as well as a push upwards.
        EXPECT_NEAR(gp.player->position().y, startY, 0.3f) << "the player fell or was thrown";
        load("MainMenu");
    }
}

TEST_F(MenuSceneTest, AWonLevelShowsTheWinPanelWithTheBalanceAndLeadsOn) {
    tap("MenuCanvas/MainPanel/StoryButton");
    seconds(3.1);
    ASSERT_EQ(engine.activeSceneName(), "GamePlay");
    frames(2);
    ASSERT_TRUE(UIManager::StartWinOnInstance());
    // The panel appears about a second after the win starts, and the extra frame below lets the
    // balance be written before it is read.
    seconds(1.1);
    UIManager& ui = *UIManager::Instance.get();
    EXPECT_TRUE(on(ui.WinPanelActive));
    frames(1);
    // The 500 of the first launch plus 300 for the win. The stored progress moves from nothing to
    // 1, which is also the level that the next button opens.
    EXPECT_EQ(widgets::text(CoinsManager::instance->coin_Text), "800");
    EXPECT_EQ(engine.service<grit::KeyValueStore>()->getInt("Levels"), 1);

    tap("GameCanvas/WinPanel/Card/Buttons/NextButton");
    frames(1);
    // Going on to the next level has no loading delay: the scene is up within a few frames of the
    // tap.
    ASSERT_EQ(engine.activeSceneName(), "GamePlay");
    frames(2);
    EXPECT_TRUE(need(levelPath(1)).activeSelf());
    EXPECT_FALSE(need(levelPath(0)).activeSelf());
}

TEST_F(MenuSceneTest, PauseResumeAndMenuFromTheHud) {
    tap("MenuCanvas/MainPanel/StoryButton");
    seconds(3.1);
    ASSERT_EQ(engine.activeSceneName(), "GamePlay");
    tap("GameCanvas/HUD/PauseButton");
    UIManager& ui = *UIManager::Instance.get();
    EXPECT_TRUE(on(ui.PausePanel));
    EXPECT_EQ(engine.time().timeScale, 0);
    // Time stands still here, so this also shows that the panel's buttons answer taps while the
    // game is paused.
    tap("GameCanvas/PausePanel/Card/Buttons/ResumeButton");
    EXPECT_FALSE(on(ui.PausePanel));
    EXPECT_EQ(engine.time().timeScale, 1);
    tap("GameCanvas/HUD/PauseButton");
    tap("GameCanvas/PausePanel/Card/Buttons/MenuButton");
    EXPECT_TRUE(on(ui.loadingPanel));
    seconds(3.1);
    EXPECT_EQ(engine.activeSceneName(), "MainMenu");
    // The time scale belongs to the engine and not to the scene. Left at 0 by the pause, it would
    // carry over and freeze the menu.
    EXPECT_EQ(engine.time().timeScale, 1);
}

}  // namespace
}  // namespace game::test
