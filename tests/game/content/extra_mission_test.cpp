// The extra mission the game's content server offers, packed from its folder as the build packs
// it: it mounts and validates against the game's types, starts its own level whatever story
// level is selected, its gate brings the smugglers out, and its win pays coins without touching
// the story's progress.
#include <gtest/gtest.h>

#include "engine/assets/bundle_folder.h"
#include "engine/assets/content_library.h"
#include "engine/physics/physics_world.h"
#include "game/economy/coins_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_play_handler.h"
#include "game/flow/progress/progress_store.h"
#include "game/flow/ui_manager.h"
#include "game/player/third_person_controller.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

class ExtraMissionTest : public SceneTest {
  protected:
    void SetUp() override {
        SceneTest::SetUp();
        std::string error;
        auto bytes = grit::packBundleFolder(
            std::string(GRITLINE_SOURCE_DIR) + "/content/bundles/extra_missions", error);
        ASSERT_TRUE(bytes) << error;
        auto bundle = grit::readSceneBundle(*bytes, "extra_missions.bundle", error);
        ASSERT_TRUE(bundle) << error;
        ASSERT_EQ(bundle->sceneNames(), std::vector<std::string>{"Dockside"});
        auto& content = *engine.service<grit::ContentLibrary>();
        ASSERT_TRUE(content.mountBundle(
            std::make_shared<const grit::SceneBundle>(std::move(*bundle)), error))
            << error;
    }
};

TEST_F(ExtraMissionTest, StartsItsOwnLevelAndTheGateBringsTheSmugglersOut) {
    load("MainMenu");
    GameManager::Instance->Level_Selected = 3;
    load("Dockside");
    seconds(1);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(GamePlayHandler::Instance->Levelno, 0);
    EXPECT_TRUE(need("Levels/Level_00").activeInHierarchy());
    EXPECT_FALSE(need("Levels/Level_00/Smugglers").activeSelf());

    // Walked into the gate: the smugglers come, four of them, and four kills win.
    auto* player = engine.findFirst<ThirdPersonController>();
    ASSERT_TRUE(player);
    grit::SceneObject& rig = need("PlayerRig");
    rig.setPosition(rig.position() +
                    (need("Levels/Level_00/Gate").position() - player->object().position()));
    seconds(1);
    EXPECT_TRUE(need("Levels/Level_00/Smugglers").activeInHierarchy());
    EXPECT_EQ(need("Levels/Level_00/Smugglers").children().size(), 4u);
    EXPECT_EQ(GamePlayHandler::Instance->currentLevel()->missionTargets, 4);
    seconds(3);
    EXPECT_EQ(errors(), "");
}

TEST_F(ExtraMissionTest, AWinPaysCoinsAndLeavesTheStoryWhereItWas) {
    load("MainMenu");
    ProgressStore::setInt(engine, keys::Levels, 3);
    GameManager::Instance->Level_Selected = 3;
    const int coins = CoinsManager::t_currentAmount(engine, Treasurery::Coins);
    load("Dockside");
    frames(2);
    ASSERT_TRUE(UIManager::StartWinOnInstance());
    seconds(1.5);
    EXPECT_TRUE(need("GameCanvas/WinPanel").activeSelf());
    EXPECT_EQ(CoinsManager::t_currentAmount(engine, Treasurery::Coins), coins + 300);
    EXPECT_EQ(ProgressStore::getInt(engine, keys::Levels), 3);
    EXPECT_EQ(GameManager::Instance->Level_Selected, 3);
    EXPECT_TRUE(log.contains("Mission won: extra mission Dockside, "));
    EXPECT_FALSE(log.contains("levels save Value"));

    // Play again: the same mission, not the story's "GamePlay".
    tap("GameCanvas/WinPanel/Card/Buttons/RestartButton");
    frames(1);
    EXPECT_EQ(engine.activeSceneName(), "Dockside");
    EXPECT_FALSE(need("GameCanvas/WinPanel").activeSelf());
}

}  // namespace
}  // namespace game::test
