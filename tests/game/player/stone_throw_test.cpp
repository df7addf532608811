// The player's thrown stone: bare-handed, the interact key throws one where the camera looks;
// where it lands the guards in earshot turn to the noise and go to look, and the player is told.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/nav/nav_world.h"
#include "game/ai/vigil_ai.h"
#include "game/player/stone_throw.h"
#include "game/player/thrown_stone.h"
#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

class StoneScene : public PlayerScene {
  protected:
    uint32_t extraParts() const override { return grit::kNavPart; }
};

TEST_F(StoneScene, BareHandedInteractThrowsAStoneWhoseNoiseDrawsTheGuardInEarshot) {
    flatGround();
    // Facing away from the player, well out of sight.
    grit::SceneObject* near =
        content->instantiate("templates/enemy_grunt_agent.json", Vec3{5, 0, 12}, Quat{});
    grit::SceneObject* far =
        content->instantiate("templates/enemy_grunt_agent.json", Vec3{-20, 0, 30}, Quat{});
    ASSERT_TRUE(near && far);
    ASSERT_TRUE(engine.system<grit::NavWorld>()->bakeScene(engine));
    ThirdPersonController& p = spawnPlayer();
    ASSERT_FALSE(p.IsArmed);
    StoneThrow& thrower = *p.object().getComponent<StoneThrow>();
    grit::LogCapture log;
    tap(Key::E);
    tap(Key::E);  // within the second between throws: one stone
    EXPECT_EQ(thrower.thrown(), 1);
    ThrownStone* stone = engine.findFirst<ThrownStone>();
    ASSERT_NE(stone, nullptr);
    for (int f = 0; f < 3 * 64 && !stone->landed(); ++f)
        step();
    ASSERT_TRUE(stone->landed());
    const Vec3 at = stone->object().position();
    EXPECT_GT(at.z, 6);  // thrown ahead, where the camera looks
    EXPECT_LT(at.y, 0.5f);
    EXPECT_EQ(log.count("Stone landed: 1 guards heard it"), 1);
    step();
    EXPECT_EQ(near->getComponent<VigilAI>()->state, VigilAI::State::distracted);
    EXPECT_NE(far->getComponent<VigilAI>()->state, VigilAI::State::distracted);
    seconds(7);
    EXPECT_EQ(engine.findFirst<ThrownStone>(), nullptr);  // cleared away
}

}  // namespace
}  // namespace game::test
