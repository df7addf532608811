// The trigger volumes that move a mission on, each through its enter and exit paths: checkpoint
// rings (on foot and by car, a car of several colliders counting once, missing rings, level 4's
// run to its second half), counting targets (hits and play-only disables), message points,
// the air attack, the fade and the rescue blackout, the stunt gate, the bystander who fights
// back and the shot lock.
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/image.h"
#include "game/ai/quest_enemy.h"
#include "game/ai/vigil_ai.h"
#include "game/level/button_locked.h"
#include "game/level/check_player.h"
#include "game/level/check_point_script.h"
#include "game/level/counter_script.h"
#include "game/level/disable_event.h"
#include "game/level/level_trigger.h"
#include "game/level/trigger_event.h"
#include "game/level/trigger_event_player.h"
#include "game/level/trigger_message_script.h"
#include "game/level/trigger_point.h"
#include "game/vehicles/stunt_mode_script.h"
#include "tests/game/level/level_fixture.h"

namespace game::test {
namespace {

// Drives trigger volumes through their colliders: a test puts a component on a volume, makes an
// entrant with a tag and a number of colliders, calls enter() and leave(), and reads counters,
// prompts, active flags and the log. play() starts a level and comes before the objects a test
// adds to the engine directly. Objects that must be there as the level starts are built by the
// extra callback, which SetUp fills with the checkpoint sound and two tests replace. A frames(1)
// before the first entry lets the new components start. Fades adds a screen overlay whose alpha is
// sampled over time.
class Volumes : public LevelScene {
  protected:
    /// A ring whose volume is the object itself, with the next ring (off) and a checkpoint
    /// sound beside them.
    CheckPointScript& ring(const std::string& name, SceneObject* next) {
        grit::BoxCollider& box = volume(name);
        auto& cp = box.object().addComponent<CheckPointScript>();
        // Counting a pass switches entry 0 off and entry 1 on. With the volume itself as entry 0,
        // the ring is gone after one pass.
        cp.triger = {&box.object(), next};
        cp.ChecpointAudio = sound;
        return cp;
    }
    void SetUp() override {
        LevelScene::SetUp();
        // The callback sets sound anew whenever it runs, which matters where a test calls play()
        // more than once. A test that assigns its own extra has no checkpoint sound.
        extra = [this](grit::Engine& e) {
            auto& s = make(e, "CheckpointSound").addComponent<grit::AudioSource>();
            s.clip = "sounds/ui_confirm.wav";
            sound = &s;
        };
    }
    grit::Ref<grit::AudioSource> sound;
};

TEST_F(Volumes, CheckpointCountsThePlayerOnFootAndACarOnceEach) {
    struct Case {
        const char* tag;
        int colliders;
    };
    for (Case c : {Case{"Player", 1}, Case{"Car", 3}}) {
        SCOPED_TRACE(c.tag);
        // A fresh level for each case starts the counter again, so the expected total is 1 for the
        // player and for the car.
        play(1);
        SceneObject& next = make(engine, "NextRing", nullptr, false);
        CheckPointScript& cp = ring("Ring", &next);
        auto who = entrant("Entrant", c.tag, c.colliders);
        frames(1);
        // Messages from the level start are dropped, so the log count below covers this one pass.
        log.clear();
        enter(*cp.object().getComponent<grit::BoxCollider>(), who);
        EXPECT_EQ(checks().targetCounter, 1);
        EXPECT_FALSE(cp.object().activeSelf()) << "this ring off";
        EXPECT_TRUE(next.activeSelf()) << "the next ring on";
        EXPECT_TRUE(sound->isPlaying());
        // The message carries the counter from before the increment: 0 in the log, 1 in
        // targetCounter.
        EXPECT_EQ(log.count("selected mission is 5 and targetcounter0"), 1);
    }
}

TEST_F(Volumes, ACarOfSeveralCollidersCountsOncePerPassThroughARingThatStaysOn) {
    play(1);
    // The volume stays on: this ring's entry 0 is its marker, not the volume itself.
    grit::BoxCollider& box = volume("Gate");
    SceneObject& marker = make(engine, "GateMarker", &box.object());
    SceneObject& next = make(engine, "NextGate", nullptr, false);
    auto& cp = box.object().addComponent<CheckPointScript>();
    cp.triger = {&marker, &next};
    auto car = entrant("Car", "Car", 3);
    auto walker = entrant("Walker", "Untagged");
    frames(1);
    enter(box, car);
    // The untagged walker enters while the car is inside and must add nothing to the count.
    enter(box, walker);
    EXPECT_EQ(checks().targetCounter, 1);
    // Two of three colliders leave, so car[2] is still inside and the return of car[1] belongs to
    // the same pass.
    leave(box, {car[0], car[1]});
    enter(box, {car[1]});
    EXPECT_EQ(checks().targetCounter, 1) << "part of the car never left";
    // Now the whole car is out, which ends the pass and lets the next entry count.
    leave(box, car);
    enter(box, car);
    EXPECT_EQ(checks().targetCounter, 2) << "a second pass counts again";
}

TEST_F(Volumes, ACheckpointWithoutBothRingsStillCountsAndWarnsOnce) {
    for (size_t rings : {size_t{0}, size_t{1}}) {
        SCOPED_TRACE(rings);
        play(1);
        grit::BoxCollider& box = volume("Ring");
        auto& cp = box.object().addComponent<CheckPointScript>();
        // With one entry, the ring can switch itself off but has no next ring to switch on.
        if (rings) cp.triger = {&box.object()};
        auto player = entrant("Player", "Player");
        frames(1);
        log.clear();
        enter(box, player);
        leave(box, player);
        enter(box, player);
        // Without entries the volume stays on and both entries count, giving 2. With one entry the
        // volume goes off at the first pass, so the second entry finds no active volume and the
        // total stays 1.
        EXPECT_EQ(checks().targetCounter, rings ? 1 : 2);
        EXPECT_EQ(box.object().activeSelf(), rings == 0);
        EXPECT_EQ(log.count("of its two rings"), 1);
    }
}

TEST_F(Volumes, LevelFourReachesItsSecondHalfAtTheTenthCheckpoint) {
    play(4);
    // Ten checkpoints need eleven rings, because the last checkpoint also names a next one;
    // rings[10] gets no script of its own.
    std::vector<SceneObject*> rings(11);
    for (int i = 10; i >= 0; --i) {
        rings[i] = &volume("Ring" + std::to_string(i)).object();
        // Only the first ring starts on, so each later one has to be switched on by the checkpoint
        // before it. The ASSERT in the loop below checks that chain.
        rings[i]->setActive(i == 0);
    }
    for (int i = 0; i < 10; ++i) {
        auto& cp = rings[i]->addComponent<CheckPointScript>();
        cp.triger = {rings[i], rings[i + 1]};
    }
    auto player = entrant("Player", "Player");
    frames(1);
    for (int i = 0; i < 10; ++i) {
        // This is checked before each pass, the tenth included, so the second half may not open
        // after only nine.
        EXPECT_FALSE(on(secondHalf[4])) << "before checkpoint " << i + 1;
        ASSERT_TRUE(rings[i]->activeSelf());
        enter(*rings[i]->getComponent<grit::BoxCollider>(), player);
        frames(1);
    }
    // Whatever its name suggests, Checkpoint5Counter is the field that counts in level 4: ten
    // passes give 10.
    EXPECT_EQ(checks().Checkpoint5Counter, 10);
    EXPECT_TRUE(on(secondHalf[4]));
}

TEST_F(Volumes, ACounterTargetCountsEachHitAndItsGoingAway) {
    play(1);
    grit::BoxCollider& box = volume("Target");
    box.object().addComponent<CounterScript>();
    auto bullets = entrant("Bullet", "Bullet", 1);
    auto player = entrant("Player", "Player");
    frames(1);
    for (int i = 0; i < 3; ++i) {
        // The bullet leaves before it enters again, so the loop makes three separate hits.
        enter(box, bullets);
        leave(box, bullets);
    }
    enter(box, player);
    // Switching the target off counts as one more: three hits, nothing for the player, and this
    // make 4.
    box.object().setActive(false);
    EXPECT_EQ(handler().countDestroies, 4);
    EXPECT_TRUE(log.contains("value snaby4"));
    SceneObject& second = volume("Second").object();
    second.addComponent<CounterScript>();
    engine.destroy(second);
    frames(1);
    EXPECT_EQ(handler().countDestroies, 5) << "destroyed during play counts too";
}

TEST_F(Volumes, ACounterCountsNothingAtLevelStartOrWhenTheSceneUnloads) {
    // A counter left switched on inside another level's group, and one in the played level.
    extra = [this](grit::Engine& e) {
        // One counter sits in the group of the level being played and one in a group that is
        // switched off as the level starts.
        for (int level : {1, 2}) {
            SceneObject& c = make(e, "Counter" + std::to_string(level), groups[level].get());
            c.addComponent<CounterScript>();
        }
    };
    // Starting level 1 disables the counter in level 2's group, and that disable must not be taken
    // for a destroyed target.
    play(1);
    EXPECT_EQ(handler().countDestroies, 0) << "level 2's group switched off at the start";
    EXPECT_FALSE(groups[2]->activeSelf());
    // The log is emptied so that the search below sees only what the unload writes.
    log.clear();
    ASSERT_TRUE(engine.loadNow("MainMenu"));
    EXPECT_FALSE(log.contains("value snaby")) << "the unload is no mission step";
}

TEST_F(Volumes, LevelFourIsWonWhenItsTwoCounterObjectsAreDestroyed) {
    // Each tank carries a counter and a scene event bound to Level4_function; the one in
    // another level's group is switched off at the start and raises nothing.
    std::vector<ObjectRef> tanks;
    extra = [&](grit::Engine& e) {
        for (int i = 0; i < 3; ++i) {
            // Tanks 0 and 1 go into level 4's group, tank 2 into level 3's.
            SceneObject& tank = make(e, "Tank" + std::to_string(i), groups[i == 2 ? 3 : 4].get());
            tank.addComponent<CounterScript>();
            tank.addComponent<DisableEvent>().calls.push_back(
                {e.findByName("GamePlayHandler", true), "Level4_function", {}});
            tanks.push_back(&tank);
        }
    };
    play(4);
    // Tank 2 has already been disabled with its group at the start, yet the count is still 0.
    EXPECT_EQ(handler().countDestroies, 0);
    engine.destroy(*tanks[0]);
    // Two seconds give a win that came one tank too early time to show.
    run(2);
    EXPECT_FALSE(UIManager::Instance->winStarted());
    engine.destroy(*tanks[1]);
    run(2);
    EXPECT_TRUE(UIManager::Instance->winStarted());
    EXPECT_EQ(levels(), 5);
}

TEST_F(Volumes, AMessagePointShowsItsPromptOnceAndHandsOver) {
    play(1);
    grit::BoxCollider& box = volume("MessagePoint");
    SceneObject& marker = make(engine, "Marker", &box.object());
    auto& beep = box.object().addComponent<grit::AudioSource>();
    beep.clip = "sounds/alarm.wav";
    // A looping sound does not end by itself, so silence later means that the trigger stopped it.
    beep.loop = true;
    beep.play();
    SceneObject& next = make(engine, "NextObjects", nullptr, false);
    auto& message = box.object().addComponent<TriggerMessageScript>();
    message.triggerInstruction = "The van went north";
    message.missionObjects = &next;
    auto stranger = entrant("Dog", "Untagged");
    auto player = entrant("Player", "Player");
    frames(1);
    enter(box, stranger);
    EXPECT_FALSE(message.triggered());
    EXPECT_TRUE(beep.isPlaying());
    enter(box, player);
    EXPECT_EQ(prompt(), "The van went north");
    EXPECT_FALSE(marker.activeSelf());
    EXPECT_FALSE(beep.isPlaying());
    EXPECT_TRUE(next.activeSelf());
    // The prompt is overwritten because a second showing of the same text could not be told from
    // the first.
    widgets::setText(promptText, "something else");
    leave(box, player);
    enter(box, player);
    EXPECT_EQ(prompt(), "something else") << "shown once";
}

TEST_F(Volumes, TheAirAttackComesTwoSecondsAfterThePromptForThePlayerOnly) {
    play(1);
    grit::BoxCollider& box = volume("Rooftop");
    SceneObject& heli = make(engine, "Helicopter", nullptr, false);
    SceneObject& enemy = make(engine, "FirstEnemy", nullptr, false);
    auto& attack = box.object().addComponent<TriggerEvent>();
    attack.helicopter = &heli;
    attack.firstEnemy = &enemy;
    attack.instruction = "Incoming!";
    auto stranger = entrant("Guard", "Enemy");
    auto player = entrant("Player", "Player");
    frames(1);
    enter(box, stranger);
    // Three seconds are longer than the attack's delay, so a late start set off by the wrong
    // entrant would be seen.
    run(3);
    EXPECT_FALSE(heli.activeSelf());
    EXPECT_NE(prompt(), "Incoming!");
    enter(box, player);
    EXPECT_EQ(prompt(), "Incoming!");
    // The two runs bracket the delay: 1.9 s is short of two seconds, and 0.2 s more makes 2.1 s.
    run(1.9);
    EXPECT_FALSE(heli.activeSelf());
    run(0.2);
    EXPECT_TRUE(heli.activeSelf());
    EXPECT_TRUE(enemy.activeSelf());
    EXPECT_TRUE(attack.triggered());
    EXPECT_EQ(log.count("active"), 1);
}

class Fades : public Volumes {
  protected:
    // The level is already playing when a test body of this fixture begins. The overlay starts
    // switched off and fully transparent, so any alpha read later comes from the component under
    // test.
    void SetUp() override {
        Volumes::SetUp();
        play(1);
        overlay = &make(engine, "Blackout", nullptr, false);
        overlay->addComponent<grit::Image>().color = {0, 0, 0, 0};
    }
    float alpha() const { return widgets::imageAlpha(overlay); }
    ObjectRef overlay;
};

TEST_F(Fades, ADestinationFadesTheScreenToBlackASecondAfterThePlayerArrives) {
    grit::BoxCollider& box = volume("Destination");
    box.object().addComponent<TriggerPoint>().fadeImage = overlay;
    auto player = entrant("Player", "Player");
    frames(1);
    EXPECT_TRUE(overlay->activeSelf()) << "switched on at start";
    enter(box, player);
    run(1);
    // The fade has a one-second wait and then rises evenly over about three: 0 at 1 s, (2.5 - 1) /
    // 3 = 0.5 at 2.5 s, and full black by 4.5 s.
    EXPECT_EQ(alpha(), 0);
    run(1.5);
    EXPECT_NEAR(alpha(), 0.5f, 0.03f);
    run(2);
    EXPECT_EQ(alpha(), 1);
}

TEST_F(Fades, TheRescueBlacksOutTakesTheCaptiveAndBringsTheScreenBackOnce) {
    // The test switches the overlay on itself here, while the destination test above expects its
    // component to do so.
    overlay->setActive(true);
    grit::BoxCollider& box = volume("Rescue");
    SceneObject& girl = make(engine, "Girl");
    SceneObject& next = make(engine, "Exit", nullptr, false);
    auto& rescue = box.object().addComponent<LevelTrigger>();
    rescue.image = overlay;
    rescue.targetGirl = &girl;
    rescue.nextPoint = &next;
    rescue.instruction = "Take her to the car";
    auto player = entrant("Player", "Player");
    frames(1);
    enter(box, player);
    // The same wait and rise apply: (3.5 - 1) / 3 is about 0.83. Black is reached near 4 s, so the
    // captive is gone at the 4.1 s check and the next point is on at 5.1 s.
    run(3.5);
    EXPECT_NEAR(alpha(), 0.83f, 0.03f);
    // Walking out and in again while it runs starts no second blackout.
    leave(box, player);
    enter(box, player);
    run(0.6);
    EXPECT_FALSE(girl.activeSelf()) << "taken away in the dark";
    EXPECT_EQ(prompt(), "Take her to the car");
    run(1);
    EXPECT_TRUE(next.activeSelf());
    EXPECT_FALSE(box.object().activeSelf());
    run(3);
    EXPECT_EQ(alpha(), 0) << "the screen came back and stays back";
}

TEST_F(Volumes, TheStuntGateHandsTheVehicleToTheStuntModeAndHidesThePromptOnLeaving) {
    play(1);
    SceneObject& popup = make(engine, "Popup");
    // The UI manager gets a popup made by the test, so its active flag can be read directly.
    UIManager::Instance->popup = &popup;
    auto& stunts = make(engine, "Stunts").addComponent<StuntModeScript>();
    grit::BoxCollider& box = volume("Gate");
    auto& gate = box.object().addComponent<TriggerEventPlayer>();
    // The gate calls the stunt object by method name, so this string has to match the name the
    // receiver answers to.
    gate.triggerEnter.push_back({&stunts.object(), "ActiveInstructions", {}});
    auto walker = entrant("Player", "Player");
    auto bike = entrant("Bike", "Vehicle", 2);
    popup.setActive(false);
    frames(1);
    enter(box, walker);
    EXPECT_FALSE(popup.activeSelf());
    EXPECT_FALSE(stunts.player);
    // Only the second collider enters, yet the object handed over must be that of bike[0].
    enter(box, {bike[1]});
    EXPECT_TRUE(popup.activeSelf());
    EXPECT_EQ(stunts.player.get(), &bike[0]->object()) << "the vehicle, not its wheel";
    // The walker did not open the popup, so its leaving must not close it.
    leave(box, walker);
    EXPECT_TRUE(popup.activeSelf());
    leave(box, {bike[1]});
    EXPECT_FALSE(popup.activeSelf());
}

TEST_F(Volumes, APunchedBystanderFightsBackWithItsAgentAndFightingGraph) {
    play(1);
    grit::BoxCollider& box = volume("Bystander");
    SceneObject& by = box.object();
    auto& body = by.addComponent<grit::Body>();
    body.setKinematic(true);
    auto& anim = by.addComponent<grit::Animator>();
    auto& agent = by.addComponent<VigilAI>();
    agent.warnEmptyBehavioursOnStart = false;
    // The agent starts switched off, so the bystander is passive until a punch enables it.
    agent.setEnabled(false);
    auto& fights = by.addComponent<CheckPlayer>();
    fights.vigilAI = &agent;
    fights.warriorController = "anim/enemy.controller.json";
    auto bullet = entrant("Bullet", "Bullet");
    auto fist = entrant("LeftFist", "LeftPunch");
    frames(1);
    // The bullet is the control: it enters the same volume but must not wake the agent.
    enter(box, bullet);
    EXPECT_FALSE(agent.enabled());
    enter(box, fist);
    EXPECT_TRUE(agent.enabled());
    EXPECT_EQ(anim.controller, "anim/enemy.controller.json");
    EXPECT_TRUE(body.freezeRotationZ());
}

TEST_F(Volumes, AShotLockCountsEveryBulletOfItsLastSecond) {
    play(1);
    auto& quest = make(engine, "Quest").addComponent<Quest_Enemy>();
    grit::BoxCollider& box = volume("Lock");
    box.object().addComponent<ButtonLocked>();
    // The reference turns false once its object is destroyed, which the last check relies on; box
    // could not be used by then.
    const ObjectRef lock = &box.object();
    auto bullet = entrant("Bullet", "Bullet");
    frames(1);
    enter(box, bullet);
    leave(box, bullet);
    run(0.5);
    enter(box, bullet);
    EXPECT_EQ(quest.StreetEnemy, 2);
    EXPECT_EQ(log.count("Generate Message When bullet is trigger"), 2);
    // This makes 1.1 s since the first bullet but only 0.6 s since the second, so the later hit
    // counts without restarting the lock's last second.
    run(0.6);
    EXPECT_FALSE(lock) << "gone a second after the first bullet";
}

}  // namespace
}  // namespace game::test
