// Damage receivers in small physics scenes with injected contacts: every row of the damage
// table, the hit colliders armed after 0.5 s, Died() and its 10-second removal, the live-enemy
// list, the fleeing character's single death, and the player's blows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/kv_store.h"
#include "engine/services/map_marker.h"
#include "engine/services/melee_agent.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/image.h"
#include "engine/ui/register.h"
#include "game/combat/ai_health.h"
#include "game/combat/attack_integration.h"
#include "game/combat/bullet.h"
#include "game/combat/damageable_ai.h"
#include "game/combat/demage_player_event.h"
#include "game/flow/game_manager.h"
#include "game/flow/progress/progress_store.h"
#include "game/flow/ui_manager.h"
#include "game/player/third_person_controller.h"
#include "game/registry.h"
#include "tests/support/manual_clock.h"

namespace game::test {
namespace {

using grit::Vec3;

// Counts the calls a scene event list makes.
struct EventProbe : grit::Component {
    int calls = 0;
    void Raise() { ++calls; }
    // The event lists in these scenes hold an object and a method name rather than a function
    // pointer, so "Raise" has to be registered here for a list entry to reach the probe.
    static void reflect(grit::TypeBuilder<EventProbe>& t) { t.method("Raise", &EventProbe::Raise); }
};

// Fixture for the receivers. Tests mostly inject contacts straight into the physics world instead
// of moving bodies together, so a row fixes exactly which callback runs and how often. A new
// engine per test keeps singletons, enemy lists and captured log lines apart.
class DamageScene : public ::testing::Test {
  protected:
    void SetUp() override {
        world = grit::setUpEngine(engine,
                                  {.parts = grit::kPhysicsPart, .physics = grit::PhysicsSettings{}})
                    .physics;
        registerGameTypes(engine.types());
        engine.types().add<EventProbe>("EventProbe");
        // A newly made store per test, so the level counter read at the end of the fleeing test
        // starts without another test's progress.
        engine.provide<grit::KeyValueStore>(std::make_shared<grit::KeyValueStore>());
        // There is no floor in these scenes and the flying projectile's body keeps its default
        // gravity setting. With no world gravity its path stays level at y = 1.
        world->setGravity({0, 0, 0});
    }

    struct Enemy {
        grit::SceneObject* object;
        grit::MeleeAgent* agent;
        DamageableAI* damage;
        grit::CapsuleCollider* body;
    };
    // Builds an enemy with the agent reference wired by hand, as scene content would do it. The
    // returned pointers are raw and become invalid once the object is destroyed, so tests that run
    // past the removal hold a Ref to the object instead.
    Enemy enemy(const char* name = "Brute", Vec3 at = {}) {
        grit::SceneObject& o = engine.createObject(name);
        o.setPosition(at);
        auto& body = o.addComponent<grit::CapsuleCollider>();
        auto& agent = o.addComponent<grit::MeleeAgent>();
        auto& damage = o.addComponent<DamageableAI>();
        damage.aiSystem = &agent;
        o.addComponent<grit::MapMarker>();
        return {&o, &agent, &damage, &body};
    }
    // The object starts 3 units in front of an enemy at the origin, clear of its capsule, so an
    // injected contact is the one that counts. With `withBullet` false, `damage` is ignored and
    // the result is just a tagged collider: a vehicle, or a "Bullet" that carries no damage value.
    grit::SceneObject& projectile(int damage, const char* tag = "Bullet", bool withBullet = true) {
        grit::SceneObject& o = engine.createObject("Projectile");
        o.setTag(tag);
        o.setPosition({0, 1, -3});
        o.addComponent<grit::SphereCollider>().setRadius(0.03f);
        if (withBullet) o.addComponent<Bullet>().bulletDamage = damage;
        return o;
    }
    // The object must have a collider, as the pointer is dereferenced unchecked; projectile() adds
    // one in both of its forms.
    grit::Collider& colliderOf(grit::SceneObject& o) { return *o.getComponent<grit::Collider>(); }
    /// A player whose controller only holds its health (switched off: no movement code runs).
    ThirdPersonController& player(Vec3 at, float health) {
        grit::SceneObject& o = engine.createObject("Hero");
        o.setTag("Player");
        o.setPosition(at);
        auto& c = o.addComponent<ThirdPersonController>();
        c.setEnabled(false);
        // Written straight into the field, so a test can start just above a threshold and cross it
        // with one blow.
        c.Health = health;
        return c;
    }
    void seconds(double s) { grit::test::stepSeconds(engine, s); }

    grit::Engine engine;
    grit::PhysicsWorld* world = nullptr;
    // Built together with the fixture, before SetUp() runs. Tests that repeat a message in a loop
    // have to clear it between rounds.
    grit::LogCapture log;
};

TEST_F(DamageScene, ProjectileAndVehicleAndGenericRowsReachTheDamageEntryPoint) {
    enum class Contact { TriggerEnter, CollisionEnter, CollisionStay, Vehicle, Generic };
    struct Row {
        const char* what;
        Contact contact;
        // Read from the Bullet component in the projectile rows. The vehicle rows leave it at 0
        // and still expect 25, because a vehicle's damage is a fixed amount.
        int bulletDamage;
        // When set, a projectile or vehicle hit widens the agent's detection radius from 12 to
        // 100. The generic row sets it too and still expects 12, as that entry point leaves the
        // radius alone.
        bool pissedOff;
        int expectedDamage;
        const char* expectedLog;  // empty: no log
        int expectedRadius;
    };
    // The enemy's name follows the prefix without a space, so "OnTriggerMethod" and "Brute" run
    // together in the expected text.
    const Row rows[] = {
        {"trigger", Contact::TriggerEnter, 12, true, 12,
         "Bullet hit OnTriggerMethodBrute Hit for 12 damage", 100},
        {"collision", Contact::CollisionEnter, 12, true, 12,
         "Bullet hit OnCollisionMethodBrute Hit for 12 damage", 100},
        {"stay", Contact::CollisionStay, 5, true, 5,
         "Bullet hit OnCollisionStayBrute Hit for 5 damage", 100},
        {"calm", Contact::CollisionEnter, 7, false, 7,
         "Bullet hit OnCollisionMethodBrute Hit for 7 damage", 12},
        {"vehicle", Contact::Vehicle, 0, true, 25,
         "Vehicle hit OnCollisionMethodBrute Hit for 25 damage", 100},
        {"calm vehicle", Contact::Vehicle, 0, false, 25,
         "Vehicle hit OnCollisionMethodBrute Hit for 25 damage", 12},
        {"generic", Contact::Generic, 0, true, 33, "", 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The two vehicle rows log the same line, so without clearing, the second would count 2
        // instead of 1.
        log.clear();
        Enemy e = enemy();
        // Any start value other than 100 would do; it makes a widened radius distinguishable from
        // an untouched one.
        e.agent->detectionRadius = 12;
        e.damage->pissedOffWhenShot = r.pissedOff;
        grit::SceneObject* source = nullptr;
        switch (r.contact) {
            case Contact::TriggerEnter:
                source = &projectile(r.bulletDamage);
                // The receiver becomes a trigger to match the kind of contact injected on the next
                // line.
                e.body->setTrigger(true);
                world->injectTriggerEnter(*e.body, colliderOf(*source));
                break;
            case Contact::CollisionEnter:
            // Shares the code of a first contact; only the last argument, the stay flag, differs
            // and selects the other callback.
            case Contact::CollisionStay:
                source = &projectile(r.bulletDamage);
                world->injectCollision(*e.body, colliderOf(*source), {0, 1, 0}, {0, 0, -1}, {},
                                       r.contact == Contact::CollisionStay);
                break;
            case Contact::Vehicle:
                source = &projectile(0, "Vehicle", false);
                world->injectCollision(*e.body, colliderOf(*source), {0, 1, 0}, {0, 0, -1}, {});
                break;
            case Contact::Generic:
                // No object causes this damage, so `source` stays null and the checks on the
                // source after the step are skipped.
                e.damage->TakeGenericDamage(r.expectedDamage);
                break;
        }
        // The agent starts with 100 health, so the generic row leaves 67 and the stay row 95.
        EXPECT_EQ(e.agent->currentHealth, 100 - r.expectedDamage);
        EXPECT_EQ(e.agent->detectionRadius, r.expectedRadius);
        if (*r.expectedLog) {
            EXPECT_EQ(log.count(r.expectedLog), 1);
        } else {
            EXPECT_FALSE(log.contains("Hit for"));
        }
        // Taken before the step because a raw pointer can't tell whether its object still exists,
        // while the Ref turns false once it is gone.
        grit::Ref<grit::SceneObject> src(source);
        engine.step(grit::test::kDt);
        // Projectiles are used up by the contact; a vehicle survives it and has to be destroyed by
        // hand below.
        const bool projectileRow = r.contact != Contact::Vehicle && r.contact != Contact::Generic;
        if (source) {
            EXPECT_EQ(!src, projectileRow) << "a projectile is gone after the step";
        }
        if (src) engine.destroy(*src);
        // Each row builds its own "Brute" at the origin. The old one has to be gone, which takes
        // the following step, before the next row starts.
        engine.destroy(*e.object);
        engine.step(grit::test::kDt);
    }
}

TEST_F(DamageScene, AFlyingProjectileHitsTheSolidColliderOnceAndIsGone) {
    Enemy e = enemy();
    e.body->setHeight(1.8f);
    // A height of 1.8 centred at 0.9 spans y = 0 to 1.8, so the projectile flying at y = 1 meets
    // the capsule.
    e.body->setCenter({0, 0.9f, 0});
    grit::SceneObject& shot = projectile(12);
    auto& rb = shot.addComponent<grit::Body>();
    rb.setMass(0.02f);
    shot.getComponent<Bullet>()->BulletVelocity = 40;
    grit::Ref<grit::SceneObject> shotRef(&shot);
    // At 40 units a second the 3 units take about 0.075 s, a handful of steps. The limit of 64
    // just ends the loop if the projectile misses.
    for (int i = 0; i < 64 && shotRef; ++i)
        engine.step(grit::test::kDt);
    EXPECT_FALSE(shotRef);
    EXPECT_EQ(e.agent->currentHealth, 88);
    EXPECT_EQ(log.count("Bullet hit OnCollisionMethodBrute Hit for 12 damage"), 1);
    // Together with the count of 1 above, this shows that the hit was not charged a second time as
    // a lasting contact.
    EXPECT_FALSE(log.contains("OnCollisionStay"));
}

TEST_F(DamageScene, VehicleCollisionRaisesItsEventOncePerCollision) {
    Enemy e = enemy();
    grit::SceneObject& probeHolder = engine.createObject("Siren");
    auto& probe = probeHolder.addComponent<EventProbe>();
    // The entry names the target object, the method and an empty argument.
    e.damage->onVehicleCollision.push_back({&probeHolder, "Raise", {}});
    grit::SceneObject& car = projectile(0, "Vehicle", false);
    world->injectCollision(*e.body, colliderOf(car), {}, {0, 0, -1}, {});
    EXPECT_EQ(probe.calls, 1);
    world->injectCollision(*e.body, colliderOf(car), {}, {0, 0, -1}, {}, /*stay=*/true);
    EXPECT_EQ(probe.calls, 1) << "a lasting contact is not a new collision";
    world->injectCollision(*e.body, colliderOf(car), {}, {0, 0, -1}, {});
    EXPECT_EQ(probe.calls, 2);
    // Two new collisions at 25 each take 100 to 50. The lasting contact between them therefore
    // costs no health, as well as raising no event.
    EXPECT_EQ(e.agent->currentHealth, 50);
}

TEST_F(DamageScene, MissingReferencesMakeACallDoNothing) {
    Enemy e = enemy();
    // With the agent reference empty, all three ways in must return without damage or a log line:
    // the projectile contact, the generic call and the vehicle handler called directly.
    e.damage->aiSystem = nullptr;
    grit::SceneObject& shot = projectile(12);
    grit::Ref<grit::SceneObject> shotRef(&shot);
    world->injectCollision(*e.body, colliderOf(shot), {}, {0, 0, -1}, {});
    e.damage->TakeGenericDamage(10);
    e.damage->carcollision();
    EXPECT_FALSE(log.contains("Hit for"));
    EXPECT_EQ(e.agent->currentHealth, 100);

    // A "Bullet"-tagged object without a projectile component deals nothing either.
    e.damage->aiSystem = e.agent;
    grit::SceneObject& fake = projectile(0, "Bullet", false);
    world->injectCollision(*e.body, colliderOf(fake), {}, {0, 0, -1}, {});
    EXPECT_EQ(e.agent->currentHealth, 100);
    EXPECT_FALSE(log.contains("Hit for"));
}

TEST_F(DamageScene, HitCollidersAreArmedHalfASecondAfterStart) {
    Enemy e = enemy();
    grit::SceneObject& arm = engine.createObject("Arm", e.object);
    auto& hit = arm.addComponent<grit::BoxCollider>();
    hit.setTrigger(true);
    // Starting as a disabled trigger makes both changes visible: the collider has to be switched
    // on and made solid.
    hit.setEnabled(false);
    // The null entry must be skipped; a list filled in by hand may have empty slots.
    e.damage->damageColliders = {&hit, nullptr};
    // Checks either side of the 0.5 s mark: 0.45 s is too early, and 0.45 + 0.1 = 0.55 s is past
    // it.
    seconds(0.45);
    EXPECT_FALSE(hit.enabled());
    seconds(0.1);
    EXPECT_TRUE(hit.enabled());
    EXPECT_FALSE(hit.isTrigger()) << "made solid";
}

TEST_F(DamageScene, DiedTakesEveryCopyOffTheListAtOnceAndRemovesTheEnemyTenSecondsLater) {
    auto& gm = engine.createObject("GameManager").addComponent<GameManager>();
    Enemy e = enemy("Brute");
    Enemy other = enemy("Other", {5, 0, 0});
    grit::SceneObject& gone = engine.createObject("Gone");
    // The list holds the same enemy twice and an object about to be destroyed, so removing just
    // the first match would not be enough.
    gm.EnemiesAlive = {e.object, other.object, e.object, &gone};
    engine.destroy(gone);
    engine.step(grit::test::kDt);
    gm.EnemiesAlive.push_back(e.object);  // listed again by a pool after the sweep

    grit::Ref<grit::SceneObject> self(e.object);
    e.damage->Died();
    // Died() has to do this at once, with no step between the call and the check. It is an ASSERT
    // because the next line indexes the list.
    ASSERT_EQ(gm.EnemiesAlive.size(), 1u);
    EXPECT_EQ(gm.EnemiesAlive[0].get(), other.object);
    EXPECT_EQ(grit::MapMarker::of(*e.object), nullptr) << "off the minimap at once";
    EXPECT_NE(grit::MapMarker::of(*other.object), nullptr);

    seconds(5);
    e.damage->Died();  // a second death event does not restart the countdown
    // 5 + 4.9 = 9.9 s after the first call the enemy is still there, and 0.2 s later it is gone.
    // Had the second call restarted the countdown, it would last until 15 s.
    seconds(4.9);
    EXPECT_TRUE(self);
    seconds(0.2);
    EXPECT_FALSE(self);
    EXPECT_TRUE(other.object->activeInHierarchy());
}

TEST_F(DamageScene, BulletsKillTheAgentWhoseDeathEventCallsDied) {
    auto& gm = engine.createObject("GameManager").addComponent<GameManager>();
    Enemy e = enemy();
    // The entry has no target object, just a method name, and it reaches Died() on the agent's own
    // object. The emptied list below is the proof.
    e.agent->onDeath = {{nullptr, "Died"}};
    gm.EnemiesAlive = {e.object};
    grit::Ref<grit::SceneObject> self(e.object);
    for (int i = 0; i < 4; ++i)
        world->injectCollision(*e.body, colliderOf(projectile(25)), {}, {0, 0, -1}, {});
    EXPECT_TRUE(e.agent->isDead());
    // The force travels with the damage to the agent, which keeps it for the ragdoll.
    EXPECT_EQ(e.agent->deathForce(), DamageableAI::kRagdollForce);
    EXPECT_TRUE(gm.EnemiesAlive.empty()) << "the dead are never counted";
    seconds(10.1);
    EXPECT_FALSE(self);
}

TEST_F(DamageScene, FleeingCharacterTakes25PerProjectileAndDiesOnce) {
    // The win at the end goes through this component, and winStarted() is read from it, so it
    // exists before the character can die.
    auto& ui = engine.createObject("UI").addComponent<UIManager>();
    engine.createObject("GameManager").addComponent<GameManager>();
    grit::SceneObject& runner = engine.createObject("Runner");
    auto& body = runner.addComponent<grit::CapsuleCollider>();
    auto& health = runner.addComponent<AI_Health>();
    // The instance is already set when addComponent() returns, before any step has run.
    EXPECT_EQ(AI_Health::Instance.get(), &health);
    engine.step(grit::test::kDt);
    grit::Ref<grit::SceneObject> self(&runner);

    // The three values differ widely, yet each projectile costs 25, so 100 drops to 25. The middle
    // one arrives through a trigger and the others as solid collisions, so both callbacks are
    // covered.
    for (int damage : {1, 50, 200}) {
        body.setTrigger(damage == 50);
        if (body.isTrigger()) {
            world->injectTriggerEnter(body, colliderOf(projectile(damage)));
        } else {
            world->injectCollision(body, colliderOf(projectile(damage)), {}, {0, 0, -1}, {});
        }
    }
    EXPECT_FLOAT_EQ(health.health, 25) << "the projectile's own damage does not matter";
    EXPECT_FALSE(health.dying());

    // A shotgun's pellets arriving in one step.
    body.setTrigger(false);
    // The first pellet takes the last 25 health and starts the death sequence. The other two
    // arrive before any step has run, so the dying state has to be set at once to turn them away.
    for (int i = 0; i < 3; ++i)
        world->injectCollision(body, colliderOf(projectile(5)), {}, {0, 0, -1}, {});
    EXPECT_TRUE(health.dying());
    EXPECT_EQ(health.runningSequences(), 1) << "one death sequence";
    seconds(1);
    world->injectCollision(body, colliderOf(projectile(5)), {}, {0, 0, -1}, {});
    EXPECT_EQ(health.runningSequences(), 1) << "a later projectile starts none either";
    // 1 + 2.1 = 3.1 s after the death the sequence has finished. `health` and `body` refer into
    // the removed character from here on, so nothing below may use them.
    seconds(2.1);
    EXPECT_EQ(log.count("MissionCompleted...."), 1);
    EXPECT_TRUE(ui.winStarted());
    EXPECT_FALSE(self) << "removed when the win starts";
    // The level's progress is stored some time after the win starts, so the counter is read after
    // a further wait.
    seconds(2);
    EXPECT_EQ(ProgressStore::getInt(engine, keys::Levels), 1) << "level 0 won once";
}

TEST_F(DamageScene, PlayerBlowsLowerHealthAndRecolourTheBars) {
    ThirdPersonController& hero = player({0, 0, 0}, 52);
    grit::SceneObject& hud = engine.createObject("Hud");
    auto& bar = engine.createObject("Bar", &hud).addComponent<grit::Image>();
    auto& fill = engine.createObject("Fill", &hud).addComponent<grit::Image>();
    auto& event = engine.createObject("Claws").addComponent<DemagePlayerEvent>();
    event.HealthBar = &bar;
    event.FillBar = &fill;
    // The event gets the bars from the test but no reference to the hero, who therefore has to be
    // in the scene already.
    engine.step(grit::test::kDt);

    // The comparisons below are exact, so yellow is written to full float precision: 235/255 and
    // 4/255 for green and blue.
    const grit::Color yellow{1, 0.92156863f, 0.015686275f, 1}, red{1, 0, 0, 1};
    // A blow costs 2 health: 52 becomes 50, which already turns the bars yellow, so that limit
    // includes 50 itself.
    event.Attacking();
    EXPECT_FLOAT_EQ(hero.Health, 50);
    EXPECT_EQ(bar.color, yellow);
    EXPECT_EQ(fill.color, yellow);
    // 22 - 2 = 20 lands exactly on the next limit, which turns the bars red.
    hero.Health = 22;
    event.Attacking();
    EXPECT_FLOAT_EQ(hero.Health, 20);
    EXPECT_EQ(bar.color, red);
    EXPECT_EQ(fill.color, red);
    hero.Health = 90;
    // 88 health is above both limits, but the event does not reset a colour, so the red stays.
    event.Attacking();
    EXPECT_EQ(bar.color, red) << "the colours never go back";
}

TEST_F(DamageScene, BlowEventHurtsThePlayerOnlyWithinReachAndLogsOnlyAnExistingPlayer) {
    grit::SceneObject& brute = engine.createObject("Brute");
    auto& strike = brute.addComponent<AttackIntegration>();
    strike.demage = 15;
    engine.step(grit::test::kDt);
    // With nobody to hit, the event must return before it logs or damages anything.
    strike.TarnAttackEvent();  // no player in the scene yet
    EXPECT_FALSE(log.contains("Damaging::"));

    ThirdPersonController& hero = player({2, 0, 0}, 100);
    // A second attacker is used because the first one had its first step while there was no player
    // in the scene.
    grit::SceneObject& brute2 = engine.createObject("Brute2");
    auto& strike2 = brute2.addComponent<AttackIntegration>();
    strike2.demage = 15;
    engine.step(grit::test::kDt);
    strike2.TarnAttackEvent();
    EXPECT_EQ(log.count("Damaging:: Hero"), 1) << "logged even out of reach";
    // The hero stands at x = 2 and the attacker at the origin. Reach is a strict comparison while
    // detection includes its limit, so at exactly 2 the player is detected but not hurt.
    EXPECT_FLOAT_EQ(hero.Health, 100) << "exactly 2 units is out of reach";
    EXPECT_TRUE(log.contains("detected")) << "in detection range at exactly 2";
    // At 1.5 units the blow lands, and 100 - 15 = 85.
    hero.object().setPosition({1.5f, 0, 0});
    strike2.TarnAttackEvent();
    EXPECT_FLOAT_EQ(hero.Health, 85);

    // The melee agent's blows arrive by name.
    auto& agent = brute2.addComponent<grit::MeleeAgent>();
    // The agent calls the method by this string on its own object, so the name has to match the
    // registered method exactly.
    agent.strikeEvent = "TarnAttackEvent";
    agent.strikeDelay = 0;
    // With no delay the first blow falls within this short time, and one blow accounts for 85 - 15
    // = 70.
    seconds(0.05);
    EXPECT_FLOAT_EQ(hero.Health, 70);
}

}  // namespace
}  // namespace game::test
