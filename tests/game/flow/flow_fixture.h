/*
 * Runs the game's flow on scenes built by C++ functions, so that tests need no scene files. SetUp
 * registers the types, provides the platform services and gives the engine a scene provider whose
 * builders call back into the fixture. Loading "MainMenu", "GamePlay" or "OperationMode" by name
 * then runs buildMenu or buildGameplay, which create the objects, wire the components and refill
 * the references tests read. Those references are empty until the matching scene has been loaded,
 * and store values or a group count meant for a scene have to be set before loading it.
 */
#pragma once
// Scene fixtures for the game's flow: a menu, a story scene with 16 level groups and a wave
// scene, built in code, over an in-memory store, a temporary data directory and fake
// reachability. Frames run on the manual clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/clock.h"
#include "engine/platform/data_dir.h"
#include "engine/platform/kv_store.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/common/widgets.h"
#include "game/economy/coins_manager.h"
#include "game/economy/gun_selection.h"
#include "game/flow/check_levels.h"
#include "game/flow/countdowns.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/loading_bar.h"
#include "game/flow/main_menu_handler.h"
#include "game/flow/objective_handler.h"
#include "game/flow/progress/save_data.h"
#include "game/flow/ui_fade.h"
#include "game/flow/ui_manager.h"
#include "game/registry.h"
#include "tests/support/manual_clock.h"
#include "tests/support/temp_dir.h"

namespace game::test {

using grit::SceneObject;
using ObjectRef = grit::Ref<grit::SceneObject>;

/// Builds scenes by name from functions the test sets up.
class CodeScenes : public grit::SceneProvider {
  public:
    using Builder = std::function<void(grit::Engine&)>;
    // Scene name to builder. A test can add or replace entries up to the moment the scene is
    // prepared.
    std::map<std::string, Builder> builders;

    std::unique_ptr<grit::PreparedScene> prepare(const std::string& name,
                                                 std::string& error) override {
        auto it = builders.find(name);
        // An unknown name is reported through `error` and a null result, and nothing is built.
        if (it == builders.end()) {
            error = "no such scene";
            return nullptr;
        }
        // Holds its own copy of the builder, so a prepared scene does not depend on the map entry
        // staying as it was. Objects are created in instantiate(), not while preparing.
        struct Prepared : grit::PreparedScene {
            Builder build;
            void instantiate(grit::Engine& e) override { build(e); }
        };
        auto p = std::make_unique<Prepared>();
        p->build = it->second;
        return p;
    }
};

class FlowTest : public ::testing::Test {
  protected:
    // As the first member the engine is destroyed last, after the object references and the log
    // capture below.
    grit::Engine engine;
    // Shared with the engine. A test that replaces this pointer has to provide the new store to
    // the engine too, or the two will look at different data.
    std::shared_ptr<grit::KeyValueStore> store = std::make_shared<grit::KeyValueStore>();
    std::shared_ptr<grit::FakeReachability> reach = std::make_shared<grit::FakeReachability>();
    std::filesystem::path dataDir;
    // Not owned: the provider belongs to the engine once SetUp has handed it over.
    CodeScenes* scenes = nullptr;
    grit::LogCapture log;
    // Read while a gameplay scene is being built, so a change takes effect at the next load.
    int levelGroups = 16;

    // Objects of the last gameplay scene built.
    std::vector<ObjectRef> groups;
    ObjectRef environment, winPanel, pausePanel, loadingPanel, failPanel, promptText, promptPanel,
        secondHalf[5], firstTarget[5], autoInstantiate;
    // Objects of the last menu built.
    ObjectRef menuLoading, menuLoadingFill, menuMain, gunPanel, coinText;

    void SetUp() override {
        dataDir = grit::test::folderForThisTest("gritline_flow_");
        std::filesystem::create_directories(dataDir);

        // The registry is also what lets a test call a method by its name through engine.types().
        grit::registerUiTypes(engine.types());
        registerGameTypes(engine.types());
        engine.provide<grit::KeyValueStore>(store);
        engine.provide<grit::DataDirectory>(
            std::make_shared<grit::DataDirectory>(grit::DataDirectory{dataDir.string(), true}));
        engine.provide<grit::ReachabilitySource>(reach);
        // This static outlives each fixture. It is cleared here and again in TearDown so that no
        // test starts with progress loaded by another.
        SaveData::Instance.reset();

        auto provider = std::make_unique<CodeScenes>();
        // The plain pointer is taken before the provider is moved into the engine, as `provider`
        // is null afterwards.
        scenes = provider.get();
        // The builders capture the fixture. That holds because the engine that owns them is itself
        // a member of it.
        provider->builders["MainMenu"] = [this](grit::Engine& e) { buildMenu(e); };
        provider->builders["GamePlay"] = [this](grit::Engine& e) { buildGameplay(e); };
        // Both gameplay names build the same scene; tests tell them apart by the active scene's
        // name.
        provider->builders["OperationMode"] = [this](grit::Engine& e) { buildGameplay(e); };
        engine.setSceneProvider(std::move(provider));
    }

    void TearDown() override {
        SaveData::Instance.reset();
        std::filesystem::remove_all(dataDir);
    }

    std::string savePath() const { return (dataDir / "SavedGame.json").string(); }

    SceneObject& make(grit::Engine& e, const std::string& name, SceneObject* parent = nullptr,
                      bool active = true) {
        // The active state is set before the caller adds components, so a component put on an
        // inactive object is never on an active one first.
        SceneObject& o = e.createObject(name, parent);
        o.setActive(active);
        return o;
    }

    void buildMenu(grit::Engine& e) {
        make(e, "GameManager").addComponent<GameManager>();
        SceneObject& canvas = make(e, "Canvas");
        menuMain = &make(e, "MainMenuPanel", &canvas);
        // The gun and loading panels start hidden, so a test that sees one active knows that the
        // menu opened it.
        gunPanel = &make(e, "GunPanel", &canvas, false);
        menuLoading = &make(e, "LoadingPanel", &canvas, false);
        menuLoadingFill = &make(e, "LoadingFill", menuLoading.get());
        menuLoadingFill->addComponent<grit::Image>().type = grit::Image::Type::Filled;
        menuLoading->addComponent<LoadingBar>().fill = menuLoadingFill;
        coinText = &makeText(e, "CoinText", menuMain.get());
        auto& menu = make(e, "MenuHandler").addComponent<MainMenuHandler>();
        menu.LoadingPanel = menuLoading;
        menu.GunPanel = gunPanel;
        menu.mainMenu = menuMain;
        make(e, "Coins").addComponent<CoinsManager>().coin_Text = coinText;
    }

    void buildGameplay(grit::Engine& e) {
        environment = &make(e, "Environment", nullptr, false);
        SceneObject& levelsRoot = make(e, "Levels");
        // A scene can be built more than once in a test. The single references are simply
        // overwritten, but this list would grow and keep entries from the scene before.
        groups.clear();
        std::vector<LevelInfo> infos;
        for (int i = 0; i < levelGroups; ++i) {
            SceneObject& g = make(e, "Level" + std::to_string(i), &levelsRoot);
            groups.push_back(&g);
            infos.push_back({&g, 3});
        }
        auto& checks = make(e, "Check_Levels").addComponent<Check_Levels>();
        for (int i = 0; i < 5; ++i) {
            const std::string n = std::to_string(i);
            // Five pairs are made whatever the number of groups. With `levelGroups` at 3, for
            // instance, pairs 0 to 2 sit under their level and pairs 3 and 4 have no parent, which
            // avoids reading past the end of `groups`.
            SceneObject* parent = i < levelGroups ? groups[i].get() : nullptr;
            firstTarget[i] = &make(e, "FirstTarget" + n, parent, false);
            secondHalf[i] = &make(e, "SecondHalf" + n, parent, false);
        }
        autoInstantiate = &make(e, "AutoInstantiate");
        checks.TrainingTarget1 = firstTarget[0];
        checks.TrainingTarget2 = firstTarget[1];
        checks.TrainingTarget3 = firstTarget[2];
        checks.TrainingTarget4 = firstTarget[3];
        // The fifth first target goes into a field with a different name, so the five assignments
        // cannot be read as one numbered series.
        checks.CheckpointTarget5 = firstTarget[4];
        checks.nextHalf_mission1 = secondHalf[0];
        checks.nextHalf_mission2 = secondHalf[1];
        checks.nextHalf_mission3 = secondHalf[2];
        checks.nextHalf_mission4 = secondHalf[3];
        checks.nextHalf_mission5 = secondHalf[4];
        checks.autoInstantiate = autoInstantiate;

        SceneObject& canvas = make(e, "HUD");
        winPanel = &make(e, "WinPanel", &canvas, false);
        pausePanel = &make(e, "PausePanel", &canvas, false);
        loadingPanel = &make(e, "LoadingPanel", &canvas, false);
        failPanel = &make(e, "FailPanel", &canvas, false);
        promptPanel = &make(e, "PromptPanel", &canvas);
        // The prompt panel is active but fully transparent at first. The canvas group is added
        // before the fade component on the same object.
        promptPanel->addComponent<grit::CanvasGroup>().alpha = 0;
        promptPanel->addComponent<UI_Fade>();
        promptText = &makeText(e, "PromptText", promptPanel.get());
        auto& ui = make(e, "UIManager").addComponent<UIManager>();
        ui.WinPanelActive = winPanel;
        ui.PausePanel = pausePanel;
        ui.loadingPanel = loadingPanel;
        ui.failPanel = failPanel;
        auto& objectives = make(e, "ObjectiveHandler").addComponent<ObjectiveHandler>();
        objectives.Instructions = {"Shoot the targets", "Reach the checkpoints"};
        objectives.Text = promptText;

        // Built last, when the environment and level objects it is given already exist.
        auto& handler = make(e, "GamePlayHandler").addComponent<GamePlayHandler>();
        handler.Environment = environment;
        // `infos` is not used after this move; the tests keep their own references in `groups`.
        handler.Levels = std::move(infos);
    }

    /// An object with a text widget.
    SceneObject& makeText(grit::Engine& e, const std::string& name, SceneObject* parent = nullptr) {
        SceneObject& o = make(e, name, parent);
        o.addComponent<grit::Text>();
        return o;
    }

    /// Starts the run at the menu.
    void startAtMenu() { ASSERT_TRUE(engine.loadNow("MainMenu")); }

    void run(double seconds) { grit::test::stepSeconds(engine, seconds); }
    void frames(int n) { grit::test::stepFrames(engine, n); }

    int levels() const { return store->getInt("Levels"); }
    int coins() const { return store->getInt("Coins"); }
    // A reference that is empty counts as off. Only the object's own flag is read, so an object
    // switched on inside a closed panel still counts as on.
    bool on(const ObjectRef& o) const { return o && o->activeSelf(); }
};

}  // namespace game::test
