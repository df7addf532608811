// The sample scripts around the enemy agent: invisibility hiding the player from sight and
// giving tag and colour back, the health label, and the keyboard and mouse shortcuts.
#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/text.h"
#include "game/ai/demo/change_state.h"
#include "game/ai/demo/click_to_distract.h"
#include "game/ai/demo/drop_cube.h"
#include "game/ai/demo/health_ui.h"
#include "game/ai/demo/turn_invisible.h"
#include "game/ai/vigil_ai_distraction.h"
#include "tests/game/ai/behaviour_fixture.h"

namespace game::test {
namespace {

using grit::input::EventType;
using grit::input::InputEvent;
using grit::input::Key;

class DemoScene : public BehaviourScene {
  protected:
    void SetUp() override {
        BehaviourScene::SetUp();
        input = &grit::input::installInput(engine);
    }
    void press(Key k) {
        input->queue(InputEvent::key(EventType::KeyDown, k));
        step();
        input->queue(InputEvent::key(EventType::KeyUp, k));
        step();
    }
    void click() {
        using grit::input::MouseButton;
        input->queue(InputEvent::mouseButton(EventType::MouseDown, MouseButton::Left, 0, 0));
        step();
        input->queue(InputEvent::mouseButton(EventType::MouseUp, MouseButton::Left, 0, 0));
        step();
    }
    grit::input::InputSystem* input = nullptr;
};

TEST_F(DemoScene, InvisiblePlayerIsNotSeenAndTheToggleGivesTagAndColourBack) {
    VigilAI& ai = guard("Watcher", {0, 0, 0});
    route(ai, {{0, 0, 0}});
    grit::SceneObject& player = target("Player", {0, 0, 5});
    grit::SceneObject& body = engine.createObject("Body", &player);
    auto& look = body.addComponent<grit::render::MeshRenderer>();
    const grit::Color own{0.8f, 0.3f, 0.2f, 1};
    look.color = own;
    auto& ghost = player.addComponent<TurnInvisible>();
    ghost.body = &body;
    ghost.invisibleOnStart = true;
    seconds(2);
    EXPECT_TRUE(ghost.invisible());
    EXPECT_EQ(player.tag(), "Untagged");
    EXPECT_EQ(look.color, ghost.invisibleMat);
    EXPECT_EQ(ai.state, State::normal);  // in plain view, five metres ahead, and not seen
    EXPECT_FALSE(ai.enemyToAttack);

    press(Key::Space);
    EXPECT_FALSE(ghost.invisible());
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(look.color, own);
    seconds(0.5);
    EXPECT_EQ(ai.enemyToAttack.get(), &player);

    press(Key::Space);
    EXPECT_EQ(player.tag(), "Untagged");
    press(Key::Space);
    EXPECT_EQ(player.tag(), "Player");
    EXPECT_EQ(look.color, own);
}

TEST_F(DemoScene, HealthLabelShowsTheValueInThePlainNumberForm) {
    grit::SceneObject& o = engine.createObject("Label");
    auto& text = o.addComponent<grit::Text>();
    auto& health = o.addComponent<Health>();
    auto& label = o.addComponent<HealthUI>();
    label.healthText = &text;
    label.vigilHealth = &health;
    step();
    for (auto [value, shown] : {std::pair{30.0f, "Health: 30"}, std::pair{29.5f, "Health: 29.5"},
                                std::pair{0.0f, "Health: 0"}}) {
        health.currentHealth = value;
        step();
        EXPECT_EQ(text.text, shown);
    }
}

TEST_F(DemoScene, ShortcutsChangeTheStateDropTheCubeAndClickANoise) {
    VigilAI& ai = guard("Guard", {0, 0, 0});
    route(ai, {{0, 0, 0}});
    ai.object().addComponent<ChangeState>();
    grit::SceneObject& cube = engine.createObject("Cube");
    cube.setActive(false);
    engine.createObject("Dropper").addComponent<DropCube>().cube = &cube;
    grit::SceneObject& bell = engine.createObject("Bell");
    bell.setPosition({0, 0.3f, 4});
    bell.addComponent<grit::SphereCollider>().setRadius(0.1f);
    auto& noise = bell.addComponent<VigilAIDistraction>();
    noise.distractionRadius = 10;
    bell.addComponent<ClickToDistract>();
    step(2);

    press(Key::R);
    EXPECT_EQ(ai.state, State::alert);
    press(Key::E);
    EXPECT_EQ(ai.state, State::normal);
    press(Key::Space);
    EXPECT_TRUE(cube.activeSelf());
    click();
    EXPECT_EQ(ai.state, State::distracted);
}

}  // namespace
}  // namespace game::test
