// The AI test yard (`--scene AiTest`): it loads without a warning, its label shows the guard's
// health, and a click on the bell sends the guard to look.
#include "engine/input/input_system.h"
#include "engine/ui/text.h"
#include "game/ai/vigil_ai.h"
#include "tests/game/scenes/scene_fixture.h"

namespace game::test {
namespace {

TEST_F(SceneTest, AiTestYardLoadsAndItsBellDistractsTheGuard) {
    load("AiTest");
    seconds(2);
    for (const auto& e : log.entries())
        EXPECT_LT(e.level, grit::LogLevel::Warning) << e.text;
    EXPECT_EQ(need("Canvas/GuardHealth").getComponent<grit::Text>()->text, "Health: 100");
    VigilAI& guard = *need("Guard").getComponent<VigilAI>();
    EXPECT_NE(guard.state, VigilAI::State::distracted);
    using grit::input::EventType;
    using grit::input::InputEvent;
    using grit::input::MouseButton;
    auto* input = engine.system<grit::input::InputSystem>();
    ASSERT_TRUE(input);
    input->queue(InputEvent::mouseButton(EventType::MouseDown, MouseButton::Left, 10, 10));
    frames(1);
    input->queue(InputEvent::mouseButton(EventType::MouseUp, MouseButton::Left, 10, 10));
    frames(1);
    EXPECT_EQ(guard.state, VigilAI::State::distracted);
}

}  // namespace
}  // namespace game::test
