// The debug overlay draws each agent's cone in its state's colour, its path and its target
// line while shown, and nothing once hidden.
#include <gtest/gtest.h>

#include "engine/render/components.h"
#include "game/ai/ai_debug_overlay.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

TEST_F(AiScene, OverlayDrawsConesPathsAndTargetsWhileShown) {
    ground();
    bake();
    auto& overlay = engine.addSystem(std::make_unique<AiDebugOverlay>());
    VigilAI& a = agent("A", {0, 0, 0});
    agent("B", {5, 0, 0}, 180);
    step();
    EXPECT_EQ(overlay.linesShown(), 0);  // the renderer's overlay is off (and absent)
    overlay.forceVisible = true;
    a.SetState(State::attack);
    a.MoveTo({0, 0, 8}, 2, 5, "Walk", 0.2f, "front", 0);
    step();
    EXPECT_EQ(overlay.linesShown(), 6);
    std::vector<grit::render::LineRenderer*> lines;
    engine.findAll(lines);
    ASSERT_EQ(lines.size(), 6u);
    // A's cone: eye, the arc, eye again, in the attack colour.
    const grit::Color attack = AiDebugOverlay::stateColor(State::attack);
    EXPECT_EQ(lines[0]->positions.size(), static_cast<size_t>(AiDebugOverlay::kConeSegments + 3));
    EXPECT_FLOAT_EQ(lines[0]->startColor.r, attack.r);
    EXPECT_FLOAT_EQ(lines[0]->startColor.g, attack.g);
    EXPECT_GE(lines[1]->positions.size(), 2u);  // the path
    overlay.forceVisible = false;
    step();
    EXPECT_EQ(overlay.linesShown(), 0);
    lines.clear();
    engine.findAll(lines);
    EXPECT_TRUE(lines.empty());  // switched off, not drawn
}

}  // namespace
}  // namespace game::test
