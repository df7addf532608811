// A melee-agent enemy wired in a template the way scene content wires it: the damage receiver
// reaches the agent by reference, the agent's death calls Died() and its blows call
// TarnAttackEvent by name.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_types.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/services/melee_agent.h"
#include "engine/setup/engine_setup.h"
#include "game/combat/damageable_ai.h"
#include "game/flow/game_manager.h"
#include "game/player/third_person_controller.h"
#include "game/registry.h"
#include "tests/support/manual_clock.h"

namespace game::test {
namespace {

// References inside a template go by id: "#self" resolves to the component of the expected type on
// the object whose id is "self". The "onDeath" entry has no target, so "Died" is looked up on the
// agent's own object.
constexpr const char* kEnemy = R"({"format": "gritline-template", "version": 1, "object": {
    "name": "Thug", "id": "self", "tag": "Enemy", "layer": 9,
    "components": [
      {"type": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
      {"type": "NavAgent", "fields": {"speed": 3}},
      {"type": "MeleeAgent", "fields": {"detectionRadius": 10, "maxHealth": 60, "currentHealth": 60,
        "strikeEvent": "TarnAttackEvent", "strikeDelay": 0.4, "attackInterval": 1.2,
        "onDeath": [{"method": "Died"}]}},
      {"type": "DamageableAI", "fields": {"aiSystem": {"ref": "#self"}}},
      {"type": "AttackIntegration", "fields": {"demage": 10}},
      {"type": "MapMarker"}
    ]}})";

TEST(DamageTemplate, AWiredEnemyHuntsStrikesByEventAndLeavesTheListWhenKilled) {
    grit::Engine engine;
    const grit::EngineSystems systems = grit::setUpEngine(
        engine, {.parts = grit::kContentPart | grit::kPhysicsPart | grit::kNavPart,
                 .physics = grit::PhysicsSettings{}});
    // The template names its component types as strings, so they have to be registered before
    // instantiate() builds it.
    registerGameTypes(engine.types());
    grit::NavWorld& nav = *systems.nav;
    grit::NavBakeInput in;
    in.addQuad({0, 0, 0}, {40, 40}, grit::Quat::identity(), grit::NavArea::Walkable);
    // The enemy has to walk to its target, so the rest of the test means nothing without a
    // navmesh.
    ASSERT_TRUE(nav.build(in));
    grit::ContentLibrary& content = *systems.content;
    content.addText("templates/test/thug.json", kEnemy);

    auto& gm = engine.createObject("GameManager").addComponent<GameManager>();
    grit::SceneObject& hero = engine.createObject("Hero");
    hero.setTag("Player");
    // Inside the detection radius of 10 but out of reach, so the enemy has to walk first.
    hero.setPosition({6, 0, 0});
    auto& controller = hero.addComponent<ThirdPersonController>();
    controller.setEnabled(false);  // only its health takes part

    grit::SceneObject* thug = content.instantiate("templates/test/thug.json", {0, 0, 0}, {});
    ASSERT_NE(thug, nullptr);
    auto* damage = thug->getComponent<DamageableAI>();
    auto* agent = thug->getComponent<grit::MeleeAgent>();
    ASSERT_EQ(damage->aiSystem.get(), agent);
    gm.EnemiesAlive.push_back(thug);

    // Covering 6 units at speed 3 takes about 2 s at most. With a strike delay of 0.4 s and an
    // interval of 1.2 s, two strikes fit into the 4 s.
    grit::test::stepSeconds(engine, 4);
    EXPECT_EQ(agent->mode(), grit::MeleeAgent::Mode::Attack);
    EXPECT_GE(agent->strikes(), 2);
    // Compared with the agent's own count rather than a fixed number: two strikes leave 80, three
    // leave 70.
    EXPECT_FLOAT_EQ(controller.Health, 100.0f - 10.0f * static_cast<float>(agent->strikes()));

    grit::Ref<grit::SceneObject> self(thug);
    // Exactly the enemy's full health. The death event runs inside this call, which is why the
    // list is already empty without a step.
    damage->TakeGenericDamage(60);
    EXPECT_TRUE(agent->isDead());
    EXPECT_TRUE(gm.EnemiesAlive.empty());
    const float health = controller.Health;
    // Longer than two attack intervals, so a strike still pending or a continuing attack would
    // show.
    grit::test::stepSeconds(engine, 3);
    EXPECT_FLOAT_EQ(controller.Health, health) << "the dead strike no more";
    // 3 + 7.1 = 10.1 s, just past the ten seconds after which Died() removes the object.
    grit::test::stepSeconds(engine, 7.1);
    EXPECT_FALSE(self);
}

}  // namespace
}  // namespace game::test
