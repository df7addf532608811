// The wave mode's companions: the drop a dying enemy leaves, the helicopter's four enemies on
// their clock, the calls at a wave's start, the best wave kept in the store, and the two
// pick-ups dropped.
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "game/flow/progress/progress_store.h"
#include "game/player/ammunition_box.h"
#include "game/player/third_person_controller.h"
#include "game/player/weapon.h"
#include "game/waves/best_wave.h"
#include "game/waves/health_pickup.h"
#include "game/waves/helicopter_event.h"
#include "game/waves/s_pickup_manager.h"
#include "game/waves/wave_drop.h"
#include "game/waves/wave_event.h"
#include "tests/game/waves/wave_fixture.h"

namespace game::test {
namespace {

using Drop = S_PickupManager::Drop;
using grit::test::kDt;

// Exercises the wave mode's small components one at a time and reads back what they changed. Some
// tests use the shared wave scene and let time or a running wave manager trigger the component.
// The pick-up tests build a scene with one player and inject trigger contacts into the physics
// world, so nothing has to move; a step after the contacts lets their effects and any removal take
// place. CallProbe counts the calls that reach it by method name, and is registered with the
// engine's types before the wave event uses it.
struct CallProbe : grit::Component {
    int calls = 0;
    void Ring() { ++calls; }
    static void reflect(grit::TypeBuilder<CallProbe>& t) { t.method("Ring", &CallProbe::Ring); }
};

TEST(PickupDraws, SixInAHundredGiveAmmunitionFourHealthAndTheRestNothing) {
    struct Case {
        float v;
        Drop drop;
    };
    // Both limits belong to the band below them: 0.06 still gives ammunition and 0.1 still gives
    // health. The values just above each limit pin down where the next band begins.
    for (Case c :
         {Case{0, Drop::Ammunition}, Case{0.06f, Drop::Ammunition}, Case{0.0601f, Drop::Health},
          Case{0.1f, Drop::Health}, Case{0.1001f, Drop::Nothing}, Case{1, Drop::Nothing}})
        EXPECT_EQ(S_PickupManager::dropFor(c.v), c.drop) << c.v;
}

TEST_F(WaveScene, APickupIsDroppedAboveTheEnemyWithItsTurn) {
    // The templates hold nothing but a name, which is what the counting loop below tells the two
    // kinds apart by.
    content->addText(
        "templates/test/ammo.json",
        R"({"format": "gritline-template", "version": 1, "object": {"name": "Ammo"}})");
    content->addText(
        "templates/test/medkit.json",
        R"({"format": "gritline-template", "version": 1, "object": {"name": "Medkit"}})");
    grit::SceneObject& enemy = engine.createObject("Enemy");
    enemy.setPositionAndRotation({2, 0, 3}, grit::Quat::euler(0, 40, 0));
    auto& drops = enemy.addComponent<S_PickupManager>();
    drops.AmmoBox = "templates/test/ammo.json";
    drops.Health = "templates/test/medkit.json";
    // At 6 and 4 in a hundred, 200 draws give about 12 boxes and 8 medkits on average, so the test
    // asks for some of each and not for exact counts.
    for (int i = 0; i < 200; ++i)
        drops.SpawnPickup();
    int ammo = 0, medkits = 0;
    for (const auto& o : engine.objects()) {
        if (o->name() != "Ammo" && o->name() != "Medkit") continue;
        (o->name() == "Ammo" ? ammo : medkits) += 1;
        // The enemy stands at y = 0, so the drop lies 0.3 m above it.
        EXPECT_EQ(o->position(), (grit::Vec3{2, 0.3f, 3}));
        EXPECT_NEAR(o->rotation().eulerAngles().y, 40, 1e-3);
    }
    EXPECT_GT(ammo, 0);
    EXPECT_GT(medkits, 0);
    EXPECT_LT(ammo + medkits, 200) << "most draws drop nothing";
}

TEST_F(WaveScene, TheHelicopterBringsItsEnemiesAtOneSixSixteenAndThirtyOneSeconds) {
    grit::SceneObject& heli = engine.createObject("Helicopter");
    auto& event = heli.addComponent<HelicopterEvent>();
    grit::SceneObject& rope = engine.createObject("Rope", &heli);
    rope.setActive(false);
    event.rope = &rope;
    for (int i = 0; i < 4; ++i) {
        grit::SceneObject& e = engine.createObject("Trooper", &heli);
        e.setActive(false);
        event.enemies.emplace_back(&e);
    }
    frame();
    event.ActiveEvent();
    EXPECT_TRUE(rope.activeSelf());
    const double start = now();
    std::vector<double> arrivals;
    // -1 stands for a rope still hanging; only the first moment it is found inactive is kept.
    double ropeGone = -1;
    // 35 s leaves some room after the last arrival, due at 31 s.
    while (now() - start < 35) {
        frame();
        // Arrivals are read in list order, so an enemy that came before its predecessor would be
        // recorded late and miss its time. The size check comes first because it keeps the index
        // within the four enemies.
        while (arrivals.size() < 4 && event.enemies[arrivals.size()]->activeSelf())
            arrivals.push_back(now() - start);
        if (ropeGone < 0 && !rope.activeSelf()) ropeGone = now() - start;
    }
    // The waits between arrivals are 1, 5, 10 and 15 seconds.
    const double expected[] = {1, 6, 16, 31};
    ASSERT_EQ(arrivals.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(arrivals[i], expected[i], 2 * kDt) << i;
    EXPECT_NEAR(ropeGone, 31, 2 * kDt) << "the rope goes with the last";
}

TEST_F(WaveScene, AWavesStartRaisesItsCallsOnceAndRecordsTheBestWave) {
    engine.types().add<CallProbe>("CallProbe");
    struct Case {
        int storedBest;
        int bestAfterWaveTwo;
    };
    // With nothing stored, wave one makes the best 1 and wave two makes it 2. A stored 5 is above
    // both and must not be lowered.
    for (Case c : {Case{0, 2}, Case{5, 5}}) {
        SCOPED_TRACE(c.storedBest);
        ProgressStore::setInt(engine, keys::BestWave, c.storedBest);
        S_WaveManager& m = manager({wave({{'A', 1}}), wave({{'A', 1}})}, {pool('A', 2)});
        grit::SceneObject& hook = engine.createObject("Hook");
        auto& probe = hook.addComponent<CallProbe>();
        auto& event = hook.addComponent<WaveEvent>();
        event.wave = 2;
        event.onWaveStart = {{&hook, "Ring"}};
        ASSERT_TRUE(until([&] { return m.waveNumber() == 1 && m.shouldSpawn(); }));
        EXPECT_EQ(BestWave::get(engine), std::max(1, c.storedBest));
        // The condition itself kills whoever is listed at each poll, so wave one ends soon after
        // its enemy appears and not by the stall rule.
        ASSERT_TRUE(until([&] {
            killAll();
            return m.waveNumber() == 2 && m.shouldSpawn();
        }));
        // One more frame keeps the check independent of whether the event is updated before or
        // after the manager in the frame the wave starts.
        frame();
        EXPECT_EQ(probe.calls, 1);
        EXPECT_EQ(BestWave::get(engine), c.bestAfterWaveTwo);
        seconds(30);
        EXPECT_EQ(probe.calls, 1) << "once";
        // The manager and the hook go before the next case makes its own; otherwise two managers
        // would feed the same list of live enemies. The last frame carries the removals out.
        engine.destroy(m.object());
        engine.destroy(hook);
        killAll();
        frame();
    }
}

// A scene of one tagged player and whatever a test drops, without gravity or movement playing a
// part. Contacts are injected between the newest drop's trigger and the player's capsule.
class PickupScene : public ::testing::Test {
  protected:
    void SetUp() override {
        registerGameTypes(engine.types());
        world = &grit::installPhysics(engine);
        grit::SceneObject& o = engine.createObject("Hero");
        o.setTag("Player");
        body = &o.addComponent<grit::CapsuleCollider>();
        player = &o.addComponent<ThirdPersonController>();
        player->setEnabled(false);  // only its health and flags take part
    }
    grit::SceneObject& drop(const char* name) {
        grit::SceneObject& o = engine.createObject(name);
        // Each call points volume at the new drop, so contacts injected afterwards no longer
        // concern an earlier one.
        volume = &o.addComponent<grit::BoxCollider>();
        volume->setTrigger(true);
        return o;
    }
    grit::Engine engine;
    grit::PhysicsWorld* world = nullptr;
    grit::CapsuleCollider* body = nullptr;
    grit::BoxCollider* volume = nullptr;
    ThirdPersonController* player = nullptr;
};

TEST_F(PickupScene, AHealthPickupHealsUpToFullAndStaysForAPlayerWhoNeedsNone) {
    struct Case {
        float health;
        bool dead;
        float after;
        bool taken;
    };
    // The pickup is worth 25: 60 becomes 85, while 90 would be 115 and stops at 100. A full or
    // dead player changes nothing and leaves it lying.
    for (Case c : {Case{60, false, 85, true}, Case{90, false, 100, true},
                   Case{100, false, 100, false}, Case{0, true, 0, false}}) {
        SCOPED_TRACE(c.health);
        grit::SceneObject& o = drop("Medkit");
        grit::Ref<grit::SceneObject> ref(&o);
        o.addComponent<HealthPickup>();
        player->Health = c.health;
        player->IsDead = c.dead;
        // Both contacts arrive before the step, so the pickup has to remember that it was taken:
        // healing twice would show as 100 and not 85 in the first case.
        world->injectTriggerEnter(*volume, *body);
        world->injectTriggerEnter(*volume, *body);  // a second collider of the same player
        engine.step(kDt);
        EXPECT_FLOAT_EQ(player->Health, c.after);
        EXPECT_EQ(!ref, c.taken);
        // A pickup that stayed is removed by hand, so the next case starts without it.
        if (ref) engine.destroy(o);
        engine.step(kDt);
    }
}

TEST_F(PickupScene, ADroppedAmmunitionBoxGivesOnceToAnArmedPlayerAndLiesForItsLifetime) {
    grit::SceneObject& gun = engine.createObject("Pistol");
    auto& weapon = gun.addComponent<Weapon>();
    weapon.WeaponSwitchID = 0;
    weapon.TotalBullets = 10;
    player->WeaponInUse = &weapon;

    grit::SceneObject& o = drop("AmmoDrop");
    grit::Ref<grit::SceneObject> ref(&o);
    auto& box = o.addComponent<AmmoBox>();
    box.AmmoCount = 24;
    // With -1 the box still serves the weapon whose ID is 0, and 10 + 24 gives the 34 bullets
    // expected below.
    box.WeaponSwitchID = -1;
    auto& life = o.addComponent<WaveDrop>();
    life.goneOnArmedPlayer = true;
    life.lifetime = 20;
    engine.step(kDt);

    player->IsArmed = false;
    world->injectTriggerEnter(*volume, *body);
    engine.step(kDt);
    EXPECT_TRUE(ref) << "bare hands take nothing";
    // The player has to leave first so that the next enter is a new contact, made with the weapon
    // drawn.
    world->injectTriggerExit(*volume, *body);
    player->IsArmed = true;
    world->injectTriggerEnter(*volume, *body);
    engine.step(kDt);
    EXPECT_EQ(weapon.TotalBullets, 34);
    EXPECT_FALSE(ref) << "one drop gives once";

    grit::SceneObject& left = drop("AmmoDrop");
    grit::Ref<grit::SceneObject> leftRef(&left);
    left.addComponent<WaveDrop>().lifetime = 20;
    // The two waits end at 19.5 s and 20.5 s, on either side of the 20 s lifetime.
    grit::test::stepSeconds(engine, 19.5);
    EXPECT_TRUE(leftRef);
    grit::test::stepSeconds(engine, 1);
    EXPECT_FALSE(leftRef) << "a drop nobody took is gone after its lifetime";
}

}  // namespace
}  // namespace game::test
