// The shipped controllers and clips: they load, carry the names the game drives them by, and
// raise their events at sensible moments.
#include <gtest/gtest.h>

#include "tests/engine/anim/anim_fixture.h"

using namespace grit;
using grit::test::stepFrames;
using grit::test::stepSeconds;

namespace {

// Records animation events in the order they arrive. A clip event names a function, reflect binds
// that name to a method, and the method appends the name to seen. A new event name needs both a
// method and a reflect entry, spelled as in the clip, before a test can count it.
struct Calls : Component {
    std::vector<std::string> seen;
    void note(const char* n) { seen.push_back(n); }
    void roll() { note("roll"); }
    void rollout() { note("rollout"); }
    void nomove() { note("nomove"); }
    void move() { note("move"); }
    void noik() { note("noik"); }
    void ik() { note("ik"); }
    void reload() { note("reload"); }
    void bulletcasing() { note("bulletcasing"); }
    void uppunch() { note("uppunch"); }
    void Rpunch() { note("Rpunch"); }
    void Lpunch() { note("Lpunch"); }
    void Attacking() { note("Attacking"); }
    void TarnAttackEvent() { note("TarnAttackEvent"); }
    static void reflect(TypeBuilder<Calls>& t) {
        t.method("roll", &Calls::roll)
            .method("rollout", &Calls::rollout)
            .method("nomove", &Calls::nomove)
            .method("move", &Calls::move)
            .method("noik", &Calls::noik)
            .method("ik", &Calls::ik)
            .method("reload", &Calls::reload)
            .method("bulletcasing", &Calls::bulletcasing)
            .method("uppunch", &Calls::uppunch)
            .method("Rpunch", &Calls::Rpunch)
            .method("Lpunch", &Calls::Lpunch)
            .method("Attacking", &Calls::Attacking)
            .method("TarnAttackEvent", &Calls::TarnAttackEvent);
    }
    int count(const std::string& n) const {
        return static_cast<int>(std::count(seen.begin(), seen.end(), n));
    }
};

// engine must stay declared before system, because system's initialiser installs animation into
// it. The two pointers are null until spawn sets them, so each test calls spawn first.
struct ContentTest : ::testing::Test {
    Engine engine;
    AnimationSystem& system = installAnimation(engine);
    Animator* a = nullptr;
    Calls* calls = nullptr;

    // Calls is registered before it is added to an object. The controller path is set inside the
    // batch and isReady is asserted right after endBatch, so loading must be complete by then,
    // without a frame being stepped.
    void spawn(const char* controller) {
        engine.types().add<Calls>("Calls");
        engine.beginBatch();
        SceneObject& root = engine.createObject("Character");
        buildHumanoidSkeleton(engine, root);
        a = &root.addComponent<Animator>();
        a->controller = controller;
        calls = &root.addComponent<Calls>();
        engine.endBatch();
        ASSERT_TRUE(a->isReady());
    }
};

TEST_F(ContentTest, PlayerControllerHasTheParametersTheControllerSets) {
    spawn("anim/player.controller.json");
    for (const char* p :
         {"vertical", "horizontal", "velocity", "bodyrotation", "armed", "crouched", "isgrounded",
          "jumping", "running", "driving", "die", "roll", "punch", "reload", "pullbolt"})
        EXPECT_TRUE(a->hasParameter(p)) << p;
    // The tests address layers by index, 0 for locomotion and 1 for the armed poses, so a layer
    // added or moved in the asset shows up here.
    EXPECT_EQ(a->layerCount(), 3);
    EXPECT_FLOAT_EQ(a->layerWeight(1), 0);  // armed layer weighted in by the game
    for (const char* s : {"Locomotion", "ArmedLocomotion", "Crouch", "Jump", "Fall", "Land", "Roll",
                          "PunchLeft", "PunchRight", "UpperPunch", "Die", "Drive"})
        EXPECT_TRUE(a->hasState(0, s)) << s;
    for (const char* s : {"AimPistol", "AimRifle", "AimShotgun", "AimSniper", "Reload", "PullBolt"})
        EXPECT_TRUE(a->hasState(1, s)) << s;
}

TEST_F(ContentTest, RollRaisesRollThenRolloutOnce) {
    spawn("anim/player.controller.json");
    stepFrames(engine, 5);
    a->setTrigger("roll");
    // Long enough to have entered Roll, short enough not to have left it.
    stepSeconds(engine, 0.2);
    EXPECT_EQ(a->currentState().name, "Roll");
    stepSeconds(engine, 1.5);
    // Comparing the whole list also fails on a repeat, a swapped order or a stray event from
    // another clip, which separate counts could miss.
    EXPECT_EQ(calls->seen, (std::vector<std::string>{"roll", "rollout"}));
    EXPECT_EQ(a->currentState().name, "Locomotion");
}

TEST_F(ContentTest, PunchComboStrikesLeftRightUp) {
    spawn("anim/player.controller.json");
    stepFrames(engine, 2);
    // The triggers are spread over 1.35 s, and the 1.5 s after the loop lets the last strike
    // finish and hand back to Locomotion.
    for (int i = 0; i < 3; ++i) {
        a->setTrigger("punch");
        stepSeconds(engine, 0.45);
    }
    stepSeconds(engine, 1.5);
    EXPECT_EQ(calls->count("Lpunch"), 1);
    EXPECT_EQ(calls->count("Rpunch"), 1);
    EXPECT_EQ(calls->count("uppunch"), 1);
    // Each strike holds the feet; the combo's last clip lets go.
    EXPECT_EQ(calls->count("nomove"), 3);
    EXPECT_EQ(calls->seen.back(), "move");
    EXPECT_EQ(a->currentState().name, "Locomotion");
}

TEST_F(ContentTest, ReloadAndBoltOnTheArmedLayer) {
    spawn("anim/player.controller.json");
    a->setBool("armed", true);
    // The layer starts at weight 0, so the test has to raise it the way the game does.
    a->setLayerWeight(1, 1);
    stepFrames(engine, 2);
    a->setTrigger("reload");
    stepSeconds(engine, 2.0);
    EXPECT_EQ(calls->seen, (std::vector<std::string>{"noik", "reload", "ik"}));
    EXPECT_EQ(a->currentState(1).name, "AimRifle");
    // Clearing the list keeps the reload's events out of the next checks. weaponkind then selects
    // the pose to return to: untouched it gave AimRifle above, and 3 gives AimSniper.
    calls->seen.clear();
    a->setInt("weaponkind", 3);
    a->setTrigger("pullbolt");
    stepSeconds(engine, 1.2);
    EXPECT_EQ(calls->count("bulletcasing"), 1);
    EXPECT_EQ(a->currentState(1).name, "AimSniper");
}

TEST_F(ContentTest, LocomotionFollowsTheParameters) {
    spawn("anim/player.controller.json");
    a->setBool("isgrounded", false);
    stepSeconds(engine, 0.5);
    EXPECT_EQ(a->currentState().name, "Fall");
    a->setBool("isgrounded", true);
    // Just 0.1 s, to catch Land before it passes on to Locomotion. The counts wait for the full
    // second after it, when the landing has both stopped and released movement.
    stepSeconds(engine, 0.1);
    EXPECT_EQ(a->currentState().name, "Land");
    stepSeconds(engine, 1);
    EXPECT_EQ(calls->count("nomove"), 1);
    EXPECT_EQ(calls->count("move"), 1);
    EXPECT_EQ(a->currentState().name, "Locomotion");
    a->setBool("crouched", true);
    stepSeconds(engine, 0.5);
    EXPECT_EQ(a->currentState().name, "Crouch");
    // Both flags change before the next step, so the animator sees them together and must settle
    // in Drive.
    a->setBool("crouched", false);
    a->setBool("driving", true);
    stepSeconds(engine, 0.5);
    EXPECT_EQ(a->currentState().name, "Drive");
    a->setBool("driving", false);
    a->setTrigger("die");
    stepSeconds(engine, 3);
    EXPECT_EQ(a->currentState().name, "Die");
    // The hips of the default rig stand at 0.95, so a height under 0.35 can only come from the
    // death pose bringing the body down.
    EXPECT_LT(a->bone(HumanoidBone::Hips)->position().y, 0.35f);  // lying down
}

TEST_F(ContentTest, EnemyControllerPlaysEveryStateByName) {
    spawn("anim/enemy.controller.json");
    for (const char* s :
         {"Idle", "Walk", "Run", "StrafeLeft", "StrafeRight", "BackOff", "Attack", "HeavyAttack",
          "Hit", "Hit 2", "Surprised", "Death", "TurnLeft", "TurnRight", "Shoot"})
        EXPECT_TRUE(a->hasState(0, s)) << s;
    // crossFade enters the state by name, with no parameter set. The way back to Idle must come
    // from the controller itself, within the 1.5 s.
    a->crossFade("Attack", 0.1f);
    stepSeconds(engine, 1.5);
    EXPECT_EQ(calls->count("Attacking"), 1);
    EXPECT_EQ(a->currentState().name, "Idle");
    a->crossFade("HeavyAttack", 0.1f);
    stepSeconds(engine, 1.5);
    EXPECT_EQ(calls->count("TarnAttackEvent"), 1);
    a->setBool("isDead", true);
    stepSeconds(engine, 0.1);
    EXPECT_EQ(a->currentState().name, "Death");
}

TEST_F(ContentTest, WalkCarriesTheCharacterByRootMotion) {
    spawn("anim/player.controller.json");
    a->applyRootMotion = true;
    a->setFloat("velocity", 0.5f);
    stepSeconds(engine, 2);
    // Positions are totals from the start: 2 s at velocity 0.5 cover 3.0, or 1.5 a second, and
    // another second at velocity 1.5 adds 4.5 to make 7.5. Both work out at 3 a second per unit of
    // velocity.
    EXPECT_NEAR(a->object().position().z, 3.0f, 0.05f);
    a->setFloat("velocity", 1.5f);
    stepSeconds(engine, 1);
    EXPECT_NEAR(a->object().position().z, 7.5f, 0.1f);
}

}  // namespace
