// Melee blows on the demo enemy agent: the 2-unit reach (strict for blows, inclusive for the
// "detected" log), 10 health per blow with the hit and death of the agent, the health bar easing
// toward the health fraction, and a scene without the enemy's health.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/image.h"
#include "game/combat/demage_enemy.h"
#include "game/combat/health.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

// Stands in for the hit behaviour when the game has not registered one under its name.
struct HitSettings : grit::Component {
    std::string hitAnim;
    float hitDuration = 0;
    static void reflect(grit::TypeBuilder<HitSettings>& t) {
        t.field("hitAnim", &HitSettings::hitAnim).field("hitDuration", &HitSettings::hitDuration);
    }
};

class DemoEnemyBlows : public AiScene {
  protected:
    void SetUp() override {
        AiScene::SetUp();
        ground();
        bake();
        if (!engine.types().find("HitStateBehaviour")) {
            engine.types().add<HitSettings>("HitStateBehaviour");
            hitSettings = &engine.createObject("HitSettings").addComponent<HitSettings>();
        }
        vigil = &agent("Vigil", {0, 0, 0});
        health = &vigil->object().addComponent<Health>();
        grit::SceneObject& hud = engine.createObject("HealthBar");
        hud.setActive(false);
        bar = &hud.addComponent<grit::Image>();
        fist = &engine.createObject("Fist").addComponent<DemageEnemy>();
        fist->vigilAI = vigil;
        fist->HealthBar = bar;
        step();
        // Measured from where the agent stands on the navmesh.
        at({0, 0, 2});
        step();
    }
    void at(grit::Vec3 offset) { fist->object().setPosition(vigil->object().position() + offset); }
    VigilAI* vigil = nullptr;
    Health* health = nullptr;
    grit::Image* bar = nullptr;
    DemageEnemy* fist = nullptr;
    HitSettings* hitSettings = nullptr;
    grit::LogCapture log;
};

TEST_F(DemoEnemyBlows, ReachIsStrictForBlowsButDetectionFiresAtExactlyTwo) {
    EXPECT_TRUE(bar->object().activeSelf()) << "the bar is shown at start";
    EXPECT_FLOAT_EQ(health->currentHealth, 50);
    EXPECT_EQ(log.count("detected"), 1);
    step(3);
    EXPECT_EQ(log.count("detected"), 1) << "once";
    fist->HitEnemy();
    EXPECT_FLOAT_EQ(health->currentHealth, 50);
    EXPECT_NE(vigil->state, State::hit);

    at({0, 0, 1.5f});
    fist->HitEnemy();
    EXPECT_FLOAT_EQ(health->currentHealth, 40);
    EXPECT_EQ(vigil->state, State::hit);
    EXPECT_TRUE(log.contains("40"));
    if (hitSettings) {
        EXPECT_EQ(hitSettings->hitAnim, "Hit");
        EXPECT_FLOAT_EQ(hitSettings->hitDuration, 0.1f);
    }
}

TEST_F(DemoEnemyBlows, TheBarEasesTowardTheHealthFractionEveryFrame) {
    at({0, 0, 1});
    fist->HitEnemy();
    step();
    EXPECT_GT(bar->fillAmount, 0.8f) << "eases, no jump";
    EXPECT_LT(bar->fillAmount, 1.0f);
    seconds(1);
    EXPECT_NEAR(bar->fillAmount, 40.0f / 50.0f, 1e-3f) << "current / max health, not / 500";
    health->currentHealth = 10;  // healing or harm from elsewhere shows too
    seconds(1);
    EXPECT_NEAR(bar->fillAmount, 0.2f, 1e-3f);
}

TEST_F(DemoEnemyBlows, TheFifthBlowKillsTheAgentAndHidesTheBar) {
    at({0, 0, 1});
    for (int i = 0; i < 4; ++i) {
        fist->HitEnemy();
        step();
    }
    EXPECT_FLOAT_EQ(health->currentHealth, 10);
    EXPECT_NE(vigil->state, State::death);
    fist->HitEnemy();
    EXPECT_FLOAT_EQ(health->currentHealth, 0);
    EXPECT_EQ(vigil->state, State::death);
    EXPECT_FALSE(bar->object().activeSelf());
    fist->HitEnemy();
    EXPECT_FLOAT_EQ(health->currentHealth, 0) << "no lower than dead";
    EXPECT_EQ(vigil->state, State::death);
}

TEST_F(DemoEnemyBlows, WithoutTheEnemysHealthABlowDoesNothing) {
    grit::Ref<grit::SceneObject> enemy(&vigil->object());
    engine.destroy(health->object());
    step();
    ASSERT_FALSE(enemy);
    grit::LogCapture log;
    const size_t objects = engine.objectCount();
    fist->HitEnemy();  // the enemy it found is gone
    DemageEnemy& late = engine.createObject("LateFist").addComponent<DemageEnemy>();
    step();
    late.HitEnemy();  // no Health in the scene at all
    step();
    EXPECT_TRUE(bar->object().activeSelf()) << "the bar is left as it was";
    EXPECT_EQ(engine.objectCount(), objects + 1) << "only the late fist was added";
    EXPECT_TRUE(log.entries().empty()) << log.texts().front();
}

}  // namespace
}  // namespace game::test
