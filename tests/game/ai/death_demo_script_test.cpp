// Bullet damage on an enemy agent: 20 health per projectile entering its trigger volume, the kill
// on the first projectile after zero (counted once, the agent dead, the character switched off 3 s
// later), other colliders ignored, and a real projectile aimed at the agent's body.
#include <gtest/gtest.h>

#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "game/ai/demo/death_demo_script.h"
#include "game/combat/bullet.h"
#include "game/combat/health.h"
#include "game/flow/game_play_handler.h"
#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

class BulletDeaths : public AiScene {
  protected:
    void SetUp() override {
        AiScene::SetUp();
        ground();
        bake();
        handler = &engine.createObject("GamePlayHandler").addComponent<GamePlayHandler>();
        vigil = &agent("Guard", {0, 0, 0});
        grit::SceneObject& o = vigil->object();
        health = &o.addComponent<Health>();
        health->maxHealth = 100;
        script = &o.addComponent<DeathDemoScript>();
        script->vigilAI = vigil;
        auto& body = o.addComponent<grit::CapsuleCollider>();
        body.setRadius(0.3f);
        body.setHeight(1.8f);
        body.setCenter({0, 0.9f, 0});
        o.addComponent<grit::Body>().setKinematic(true);
        // The hit volume wraps the body, so a projectile stopped on the body is inside it.
        grit::SceneObject& volume = engine.createObject("HitVolume", &o);
        volume.setLayer(kEnemyLayer);
        auto& hitVolume = volume.addComponent<grit::CapsuleCollider>();
        hitVolume.setRadius(0.45f);
        hitVolume.setHeight(2.0f);
        hitVolume.setCenter({0, 0.95f, 0});
        hitVolume.setTrigger(true);
        trigger = &hitVolume;
        grit::SceneObject& b = engine.createObject("Shot");
        b.setTag("Bullet");
        b.setPosition({0, 1, -5});
        bullet = &b.addComponent<grit::SphereCollider>();
        b.addComponent<grit::Body>().setKinematic(true);
        step();
    }
    void shoot() {
        physics->injectTriggerEnter(*trigger, *bullet);
        physics->injectTriggerExit(*trigger, *bullet);
    }
    GamePlayHandler* handler = nullptr;
    VigilAI* vigil = nullptr;
    Health* health = nullptr;
    DeathDemoScript* script = nullptr;
    grit::Collider* trigger = nullptr;
    grit::Collider* bullet = nullptr;
    grit::LogCapture log;
};

TEST_F(BulletDeaths, FiveBulletsEmptyTheHealthAndTheSixthKillsOnce) {
    const float after[] = {80, 60, 40, 20, 0};
    for (float expected : after) {
        shoot();
        step();
        EXPECT_FLOAT_EQ(health->currentHealth, expected);
        EXPECT_FALSE(vigil->isDead);
    }
    EXPECT_EQ(handler->countDestroies, 0);
    shoot();
    step();
    EXPECT_TRUE(vigil->isDead);
    EXPECT_EQ(vigil->state, State::death);
    EXPECT_EQ(handler->countDestroies, 1);
    EXPECT_EQ(log.count("health0"), 1);
    for (int i = 0; i < 3; ++i) {
        shoot();
        step();
    }
    EXPECT_EQ(handler->countDestroies, 1) << "a dead agent is not counted again";
    seconds(2.9);
    EXPECT_TRUE(vigil->object().activeSelf());
    seconds(0.2);
    EXPECT_FALSE(vigil->object().activeSelf()) << "switched off 3 s after the kill";
}

TEST_F(BulletDeaths, OtherCollidersAndMissingHealthDoNothing) {
    bullet->object().setTag("Untagged");
    shoot();
    step();
    EXPECT_FLOAT_EQ(health->currentHealth, 100);
    bullet->object().setTag("Bullet");
    engine.destroy(*health);
    step();
    shoot();
    step();
    EXPECT_FALSE(vigil->isDead);
    EXPECT_EQ(handler->countDestroies, 0);
}

TEST_F(BulletDeaths, AimedRifleBulletStoppedByTheBodyCountsOnce) {
    const Vec3 muzzle{0, 1.2f, -6};
    const Vec3 aim{0, 1.2f, -0.3f};  // where the aim ray meets the body
    grit::SceneObject* shot = content->instantiate("templates/combat/bullet_rifle.json", muzzle,
                                                   Quat::lookRotation({0, 0, 1}, {0, 1, 0}));
    ASSERT_NE(shot, nullptr);
    shot->getComponent<Bullet>()->FinalPoint = aim;
    seconds(0.5);
    EXPECT_FLOAT_EQ(health->currentHealth, 80);
}

}  // namespace
}  // namespace game::test
