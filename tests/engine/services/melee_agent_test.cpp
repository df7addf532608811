// The melee agent on a flat navmesh: noticing and chasing its target, the timing of its blows,
// the damage entry point and death with its calls and ragdoll push, revival from a pool.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/services/map_marker.h"
#include "engine/services/melee_agent.h"
#include "tests/support/manual_clock.h"

namespace grit {
namespace {

using Kind = MeleeAgent::AttackerKind;

// Counts the calls the agent sends to its object.
struct CallProbe : Component {
    int blows = 0;
    int deaths = 0;
    // Starts at -1 so that a death seen at health 0 can be told from no death at all.
    int healthAtDeath = -1;
    void Blow() { ++blows; }
    void Died() {
        ++deaths;
        // Reads the agent's health while the death calls are running, which shows whether the
        // agent was already marked down before it told others.
        if (auto* a = object().getComponent<MeleeAgent>()) healthAtDeath = a->currentHealth;
    }
    // The agent finds these methods by name, so the strings must match the ones spawn() puts into
    // strikeEvent and onDeath.
    static void reflect(TypeBuilder<CallProbe>& t) {
        t.method("Blow", &CallProbe::Blow).method("Died", &CallProbe::Died);
    }
};

class MeleeScene : public ::testing::Test {
  protected:
    void SetUp() override {
        // There is no ground collider in this scene, so gravity is off to keep bodies that go limp
        // from falling.
        installPhysics(engine).setGravity({0, 0, 0});
        registerServiceTypes(engine.types());
        engine.types().add<CallProbe>("CallProbe");
        nav = &installNav(engine);
        NavBakeInput in;
        in.addQuad({0, 0, 0}, {40, 40}, Quat::identity(), NavArea::Walkable);
        ASSERT_TRUE(nav->build(in));
    }
    // Builds a complete agent whose strike and death calls land on a probe on the same object. The
    // null target in onDeath stands for the agent's own object. probe points to the newest agent's
    // counter, so a second spawn replaces it.
    MeleeAgent& spawn(Vec3 at) {
        SceneObject& o = engine.createObject("Brute");
        o.setPosition(at);
        o.addComponent<NavAgent>();
        MeleeAgent& m = o.addComponent<MeleeAgent>();
        m.strikeEvent = "Blow";
        m.onDeath = {{nullptr, "Died"}};
        probe = &o.addComponent<CallProbe>();
        return m;
    }
    SceneObject& player(Vec3 at) {
        SceneObject& o = engine.createObject("Hero");
        o.setTag("Player");
        o.setPosition(at);
        return o;
    }
    void seconds(double s) { test::stepSeconds(engine, s); }

    Engine engine;
    NavWorld* nav = nullptr;
    CallProbe* probe = nullptr;
};

TEST_F(MeleeScene, NoticesOnlyInsideItsRadiusThenChasesAndStrikesOnTime) {
    MeleeAgent& m = spawn({0, 0, 0});
    m.detectionRadius = 8;
    SceneObject& hero = player({10, 0, 0});
    seconds(1);
    EXPECT_EQ(m.mode(), MeleeAgent::Mode::Idle) << "10 m is outside an 8 m radius";
    EXPECT_EQ(m.target(), nullptr);

    hero.setPosition({6, 0, 0});
    double t = 0;
    // Steps one frame at a time to stop on the very first attack frame, where no blow can have
    // landed yet. The 10 s limit ends the loop if the agent never arrives.
    while (m.mode() != MeleeAgent::Mode::Attack && t < 10) {
        engine.step(test::kDt);
        t += test::kDt;
    }
    ASSERT_EQ(m.mode(), MeleeAgent::Mode::Attack);
    EXPECT_EQ(m.target(), &hero);
    EXPECT_GT(m.object().position().x, 3.5f) << "walked up to the target";
    EXPECT_EQ(probe->blows, 0) << "the blow lands strikeDelay into the swing";
    // Half a second is enough for the first blow's delay. At 2 s in total there are two blows, so
    // the delay plus one interval fits in that time and the delay plus two does not.
    seconds(0.5);
    EXPECT_EQ(probe->blows, 1);
    seconds(1.5);
    EXPECT_EQ(probe->blows, 2) << "one blow per attackInterval";
    EXPECT_EQ(m.strikes(), 2);
    // A forward x above 0.9 means facing within about 26 degrees of the target, which stands along
    // +x.
    EXPECT_GT(m.object().forward().x, 0.9f) << "faces the target while swinging";
}

TEST_F(MeleeScene, DamageEntryPointKillsOnceWithItsRagdollForce) {
    MeleeAgent& m = spawn({0, 0, 0});
    SceneObject& bone = engine.createObject("Spine", &m.object());
    bone.addComponent<SphereCollider>();
    Body& boneBody = bone.addComponent<Body>();
    // Kinematic while the agent lives; death is expected to release it so that physics takes over.
    boneBody.setKinematic(true);
    SceneObject& shooter = engine.createObject("Shooter");
    shooter.setPosition({0, 0, -5});
    seconds(0.1);

    struct Case {
        int amount;
        bool critical;
        int healthAfter;
    };
    // The cases build on one another from 100 health: 30 leaves 70, zero and negative amounts
    // change nothing, and a critical 20 counts double, 70 - 40 = 30.
    for (Case c :
         {Case{30, false, 70}, Case{0, false, 70}, Case{-10, false, 70}, Case{20, true, 30}}) {
        m.TakeDamage(c.amount, Kind::Player, nullptr, 100, c.critical);
        EXPECT_EQ(m.currentHealth, c.healthAfter) << c.amount << (c.critical ? " critical" : "");
    }
    EXPECT_FALSE(m.isDead());
    EXPECT_EQ(m.target(), nullptr) << "no attacker passed, nothing to turn on";

    // 50 against the 30 left would be -20, but health stops at 0. The 250 passed with this last
    // blow is kept as the death force.
    m.TakeDamage(50, Kind::AI, &shooter, 250, false);
    EXPECT_TRUE(m.isDead());
    EXPECT_EQ(m.currentHealth, 0);
    EXPECT_EQ(m.deathForce(), 250);
    EXPECT_EQ(probe->deaths, 1);
    EXPECT_EQ(probe->healthAtDeath, 0) << "the death calls see the agent already dead";
    EXPECT_FALSE(boneBody.isKinematic()) << "limp";
    EXPECT_FALSE(m.object().getComponent<NavAgent>()->enabled());

    m.TakeDamage(50, Kind::Player, nullptr, 100, false);
    seconds(0.5);
    EXPECT_EQ(probe->deaths, 1) << "a corpse does not die again";
}

TEST_F(MeleeScene, HealthZeroedFromOutsideIsADeathAtTheNextFrame) {
    MeleeAgent& m = spawn({0, 0, 0});
    seconds(0.1);
    // Written directly, past the damage entry point, so the agent can notice only when it next
    // updates. No blow supplied a force, and it falls back to 100.
    m.currentHealth = 0;
    EXPECT_FALSE(m.isDead());
    engine.step(test::kDt);
    EXPECT_TRUE(m.isDead());
    EXPECT_EQ(m.deathForce(), 100);
    EXPECT_EQ(probe->deaths, 1);
}

TEST_F(MeleeScene, AttackerBecomesTheTargetAndADeadAgentSwitchedOnAgainIsRevived) {
    MeleeAgent& m = spawn({0, 0, 0});
    m.detectionRadius = 3;
    SceneObject& hero = player({7, 0, 0});
    seconds(0.1);
    m.TakeDamage(10, Kind::Player, &hero, 100, false);
    EXPECT_EQ(m.target(), &hero) << "the attacker is hunted even from outside the radius";
    seconds(0.5);
    EXPECT_EQ(m.mode(), MeleeAgent::Mode::Chase);

    m.TakeDamage(500, Kind::Player, nullptr, 100, false);
    ASSERT_TRUE(m.isDead());
    // Switching the object off and on is how a pool reuses it. Revival happens inside that call,
    // as the checks follow without a step.
    m.object().setActive(false);
    m.object().setActive(true);
    EXPECT_FALSE(m.isDead());
    EXPECT_EQ(m.currentHealth, m.maxHealth);
    EXPECT_EQ(m.strikes(), 0);
    EXPECT_TRUE(m.object().getComponent<NavAgent>()->enabled());
}

TEST_F(MeleeScene, SwitchedOnAgainADeadOrAHurtAgentStartsAfresh) {
    for (bool dead : {true, false}) {
        SCOPED_TRACE(dead ? "dead" : "hurt");
        MeleeAgent& m = spawn({0, 0, 0});
        // Must be set before the agent's first frames: the value it starts with is the one
        // restored later, not the 100 written after the damage.
        m.detectionRadius = 4;
        SceneObject& hero = player({9, 0, 0});
        seconds(0.1);
        m.TakeDamage(dead ? 500 : 30, Kind::Player, &hero, 100, false);
        m.detectionRadius = 100;  // as a receiver raises it for an agent shot at
        seconds(0.2);
        m.object().setActive(false);
        m.object().setActive(true);
        EXPECT_FALSE(m.isDead());
        EXPECT_EQ(m.mode(), MeleeAgent::Mode::Idle);
        EXPECT_EQ(m.currentHealth, m.maxHealth);
        EXPECT_EQ(m.detectionRadius, 4) << "the designed radius";
        EXPECT_EQ(m.target(), nullptr) << "the one who hurt it is forgotten";
        EXPECT_TRUE(m.object().getComponent<NavAgent>()->enabled());
        // Had the radius stayed at 100, this second would be enough to notice the hero 9 m away
        // and start chasing.
        seconds(1);
        EXPECT_EQ(m.mode(), MeleeAgent::Mode::Idle) << "9 m away is outside its radius again";
        // Both go before the next round, so the hurt case doesn't meet the previous hero or agent.
        // The short run lets the destruction take effect.
        engine.destroy(hero);
        engine.destroy(m.object());
        seconds(0.1);
    }
}

TEST_F(MeleeScene, AnAgentStoodDownStrikesNoMoreUntilSwitchedOnAgain) {
    MeleeAgent& m = spawn({0, 0, 0});
    player({1, 0, 0});
    seconds(1);
    ASSERT_EQ(m.mode(), MeleeAgent::Mode::Attack);
    m.StandDown();
    // Counted right after standing down. Three seconds would hold at least one more blow at the
    // normal pace, so an unchanged count shows that the attack has stopped.
    const int blows = probe->blows;
    seconds(3);
    EXPECT_EQ(probe->blows, blows);
    EXPECT_EQ(m.mode(), MeleeAgent::Mode::Idle);
    // Standing down lasts until the object is switched off and on; the player still stands 1 m
    // away, so the agent attacks again.
    m.object().setActive(false);
    m.object().setActive(true);
    seconds(1);
    EXPECT_EQ(m.mode(), MeleeAgent::Mode::Attack);
}

TEST(MapMarkers, RemoveTakesTheMarkerOffAtOnce) {
    Engine engine;
    SceneObject& o = engine.createObject("Enemy");
    MapMarker& marker = o.addComponent<MapMarker>();
    EXPECT_EQ(MapMarker::of(o), &marker);
    marker.remove();
    // The lookup forgets the marker at once, while the component itself leaves the object only
    // with the next step.
    EXPECT_EQ(MapMarker::of(o), nullptr);
    EXPECT_FALSE(marker.enabled());
    engine.step(test::kDt);
    EXPECT_EQ(o.getComponent<MapMarker>(), nullptr);
}

}  // namespace
}  // namespace grit
