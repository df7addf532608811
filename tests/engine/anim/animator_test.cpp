/*
 * Steps an Animator frame by frame on controllers and clips held in memory, and checks the states,
 * bone angles, events and root motion it reports. A test stores the JSON files it needs, creates a
 * character whose controller path names one of them, then steps the engine and reads the result.
 * Unless a test passes its own frame time, a frame is 1/64 s, so 16 frames are 0.25 s and state
 * times follow from frame counts. Clips that hold the Spine at a constant angle let its pitch tell
 * which clips are mixed and with what weight.
 */
#include <gtest/gtest.h>

#include "engine/math/scalar.h"
#include "tests/engine/anim/anim_fixture.h"

using namespace grit;
using grit::test::AnimFixture;
using grit::test::kDt;
using grit::test::stepFrames;
using nlohmann::json;

namespace {

// Idle --speed>0.1--> Walk --speed<0.1--> Idle; Idle --armed, exit 0.5--> Wave;
// Idle --jump (0.25 s fade)--> Jump --exit 1--> Idle; any state --die--> Dead.
json stateMachine() {
    // Walk is listed before Idle, so starting in Idle depends on defaultState and not on the order
    // of the states. In nlohmann::json a brace list made up only of pairs that begin with a string
    // becomes an object and other lists become arrays; the extra brace level around a lone
    // transition or condition is what makes it a list of one.
    return {
        {"format", "gritline-controller"},
        {"parameters",
         {{{"name", "speed"}, {"type", "float"}},
          {{"name", "armed"}, {"type", "bool"}},
          {{"name", "jump"}, {"type", "trigger"}},
          {{"name", "die"}, {"type", "trigger"}}}},
        {"layers",
         {{{"name", "Base"},
           {"defaultState", "Idle"},
           {"states",
            {{{"name", "Walk"},
              {"clip", "anim/walk.clip.json"},
              {"transitions",
               {{{"to", "Idle"},
                 {"conditions", {{{"parameter", "speed"}, {"op", "less"}, {"value", 0.1}}}}}}}},
             {{"name", "Idle"},
              {"clip", "anim/idle.clip.json"},
              {"transitions",
               {{{"to", "Walk"},
                 {"conditions", {{{"parameter", "speed"}, {"op", "greater"}, {"value", 0.1}}}}},
                {{"to", "Wave"}, {"exitTime", 0.5}, {"conditions", {{{"parameter", "armed"}}}}},
                {{"to", "Jump"}, {"duration", 0.25}, {"conditions", {{{"parameter", "jump"}}}}}}}},
             {{"name", "Jump"},
              {"clip", "anim/jump.clip.json"},
              {"transitions", {{{"to", "Idle"}, {"exitTime", 1.0}}}}},
             {{"name", "Wave"}, {"clip", "anim/idle.clip.json"}},
             {{"name", "Dead"}, {"clip", "anim/jump.clip.json"}}}},
           {"anyState", {{{"to", "Dead"}, {"conditions", {{{"parameter", "die"}}}}}}}}}}};
}

// Stores the state machine and its clips, which hold the Spine at 0, 10 and 40 degrees for Idle,
// Walk and Jump. Wave shares the idle clip and Dead the jump clip, so those two can be told from
// Idle and Jump by state name but not by pose. The jump clip is the one that does not loop, and it
// lasts 0.5 s, or 32 frames.
struct AnimatorTest : ::testing::Test, AnimFixture {
    AnimatorTest() {
        addFile("anim/idle.clip.json", holdClip("Spine", 0, 1.0f));
        addFile("anim/walk.clip.json", holdClip("Spine", 10, 1.0f));
        addFile("anim/jump.clip.json", holdClip("Spine", 40, 0.5f, false));
        addFile("anim/sm.controller.json", stateMachine());
    }
    Animator& hero() { return character("anim/sm.controller.json"); }
};

// Neither transition gives a duration, so no fade is expected: one frame after the parameter
// changes the new state is current, and a frame later the Spine is fully at Walk's 10 degrees.
// Speed 0.5 meets "greater than 0.1" and speed 0 meets "less than 0.1".
TEST_F(AnimatorTest, ConditionsMoveBetweenStates) {
    Animator& a = hero();
    stepFrames(engine, 2);
    EXPECT_EQ(a.currentState().name, "Idle");
    a.setFloat("speed", 0.5f);
    stepFrames(engine, 1);
    EXPECT_EQ(a.currentState().name, "Walk");
    stepFrames(engine, 1);
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), 10, 1e-3);
    a.setFloat("speed", 0);
    stepFrames(engine, 1);
    EXPECT_EQ(a.currentState().name, "Idle");
}

// Idle's clip lasts 1 s, so the exit time 0.5 falls on frame 32: 28 frames stop short of it and 36
// are past it. The condition alone must not be enough before that moment.
TEST_F(AnimatorTest, ExitTimeWaitsForItsMomentInTheLoop) {
    Animator& a = hero();
    a.setBool("armed", true);
    stepFrames(engine, 28);  // 0.44 of the loop
    EXPECT_EQ(a.currentState().name, "Idle");
    stepFrames(engine, 8);  // past 0.5
    EXPECT_EQ(a.currentState().name, "Wave");

    // Set after the exit time went by: waits for the next loop's 0.5.
    Animator& b = character("anim/sm.controller.json", "Second");
    stepFrames(engine, 40);  // 0.625 into the loop
    b.setBool("armed", true);
    stepFrames(engine, 20);  // 0.94
    EXPECT_EQ(b.currentState().name, "Idle");
    // The exit time has to be crossed while the condition holds. Sixty frames end at 0.94 with no
    // crossing since the flag was set; the next one, at 1.5, comes at frame 96 of these 100.
    stepFrames(engine, 40);  // 1.56
    EXPECT_EQ(b.currentState().name, "Wave");
}

// Idle holds 0 degrees and Jump 40, so the Spine's pitch is 40 times the fade's weight: 10 at a
// quarter, 20 at a half, 40 when done. During the fade currentState already names the target, and
// previousName the state being left.
TEST_F(AnimatorTest, CrossFadeBlendsByElapsedFadeTime) {
    Animator& a = hero();
    stepFrames(engine, 2);
    a.setTrigger("jump");
    stepFrames(engine, 1);  // the transition starts: nothing of Jump yet
    AnimatorStateInfo s = a.currentState();
    EXPECT_EQ(s.name, "Jump");
    EXPECT_TRUE(s.inTransition);
    EXPECT_EQ(s.previousName, "Idle");
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), 0, 1e-3);
    stepFrames(engine, 4);  // 1/16 s of 1/4: a quarter
    EXPECT_NEAR(a.currentState().transitionProgress, 0.25f, 1e-5);
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), 10, 1e-2);
    stepFrames(engine, 4);
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), 20, 1e-2);
    // With these the fade has run 16 frames, its full 0.25 s. Jump itself needs 32 frames to reach
    // its exit time, so it is still current.
    stepFrames(engine, 8);
    EXPECT_FALSE(a.currentState().inTransition);
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), 40, 1e-2);
}

// Setting a trigger only marks it; the flag reads true until a transition takes it in a later
// frame.
TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt) {
    Animator& a = hero();
    a.setTrigger("jump");
    EXPECT_TRUE(a.getBool("jump"));
    stepFrames(engine, 1);
    EXPECT_EQ(a.currentState().name, "Jump");
    EXPECT_FALSE(a.getBool("jump"));
    stepFrames(engine, 40);  // Jump ends (0.5 s) and goes back to Idle, and stays there
    EXPECT_EQ(a.currentState().name, "Idle");
    // A trigger still set would have sent Idle to Jump again, so remaining in Idle shows it was
    // used up by the first transition.
    stepFrames(engine, 40);
    EXPECT_EQ(a.currentState().name, "Idle");

    // A trigger no transition can use yet waits until one can.
    a.setFloat("speed", 1);
    stepFrames(engine, 1);
    // Walk has no transition on this trigger, so the flag must survive the five frames spent
    // there.
    a.setTrigger("jump");
    stepFrames(engine, 5);
    EXPECT_EQ(a.currentState().name, "Walk");
    EXPECT_TRUE(a.getBool("jump"));
    a.setFloat("speed", 0);
    // Two frames leave room for two moves, Walk to Idle on the speed and then Idle to Jump on the
    // waiting trigger.
    stepFrames(engine, 2);
    EXPECT_EQ(a.currentState().name, "Jump");
    EXPECT_FALSE(a.getBool("jump"));
}

// Walk has no transition of its own to Dead, so only the anyState list can take it there.
TEST_F(AnimatorTest, AnyStateCutsInFromEveryStateButNotIntoItself) {
    Animator& a = hero();
    a.setFloat("speed", 1);
    stepFrames(engine, 3);
    ASSERT_EQ(a.currentState().name, "Walk");
    a.setTrigger("die");
    stepFrames(engine, 1);
    EXPECT_EQ(a.currentState().name, "Dead");
    stepFrames(engine, 10);
    // Ten frames are about 0.31 of the 0.5 s clip, well short of its end, so one more frame must
    // raise the time; a restart would drop it to near 0.
    float t = a.currentState().normalizedTime;
    a.setTrigger("die");
    stepFrames(engine, 1);
    EXPECT_EQ(a.currentState().name, "Dead");
    EXPECT_GT(a.currentState().normalizedTime, t);  // not restarted
}

// play and crossFade change the reported state at once, without a frame in between, as the checks
// right after each call show. The number given to play is a normalized start time, while the one
// given to crossFade is the fade's length in seconds.
TEST_F(AnimatorTest, CrossFadeAndPlayByName) {
    Animator& a = hero();
    LogCapture log;
    stepFrames(engine, 1);
    a.play("Jump", 0.5f);
    EXPECT_EQ(a.currentState().name, "Jump");
    EXPECT_FLOAT_EQ(a.currentState().normalizedTime, 0.5f);
    a.crossFade("Walk", 0.5f);
    // 16 frames are 0.25 s, half of the 0.5 s fade.
    stepFrames(engine, 16);
    EXPECT_TRUE(a.currentState().inTransition);
    EXPECT_NEAR(a.currentState().transitionProgress, 0.5f, 1e-5);
    // Cross-fading to the state already playing starts it again (hit reactions).
    a.crossFade("Walk", 0.1f);
    // Both ends of the fade now carry the same name, so only the previous name and the time going
    // back to 0 show that the state began anew.
    EXPECT_EQ(a.currentState().previousName, "Walk");
    EXPECT_FLOAT_EQ(a.currentState().normalizedTime, 0);

    // Three requests for the same missing state, through both methods, may log one warning in
    // total.
    a.crossFade("Swim", 0.2f);
    a.crossFade("Swim", 0.2f);
    a.play("Swim");
    EXPECT_EQ(log.count("unknown state 'Swim'"), 1);
    EXPECT_TRUE(a.hasState(0, "Walk"));
    EXPECT_FALSE(a.hasState(0, "Swim"));
    // The controller has a single layer, so index 3 is out of range; the answer is false, not an
    // error.
    EXPECT_FALSE(a.hasState(3, "Walk"));
}

// A bad write must change nothing and warn once for its name, however often it is repeated.
// Reading an unknown float gives 0.
TEST_F(AnimatorTest, UnknownParameterWarnsOncePerName) {
    Animator& a = hero();
    LogCapture log;
    a.setFloat("sped", 1);
    a.setFloat("sped", 2);
    EXPECT_EQ(a.getFloat("sped"), 0);
    a.setBool("speed", true);  // a float, not a bool
    a.setBool("speed", true);
    stepFrames(engine, 2);
    EXPECT_EQ(log.count("no parameter 'sped'"), 1);
    EXPECT_EQ(log.count("parameter 'speed' is float, not bool"), 1);
    // Had the bool been stored in speed as 1, it would have passed the 0.1 threshold and the state
    // would be Walk.
    EXPECT_EQ(a.currentState().name, "Idle");
}

// ---------------------------------------------------------------- events

struct EventSink : Component {
    int steps = 0;
    std::vector<int> values;
    void Step() { ++steps; }
    void Value(int v) { values.push_back(v); }
    // Clip events name their function by string, so these names must match the "function" entries
    // in the clips. Value also receives the event's "int".
    static void reflect(TypeBuilder<EventSink>& t) {
        t.method("Step", &EventSink::Step).method("Value", &EventSink::Value);
    }
};

// Builds a controller with one layer and one state, "Only", on the given clip. It has no
// parameters and no defaultState; tests that need parameters add them to the returned JSON before
// storing it.
json singleState(const std::string& clip) {
    return {{"format", "gritline-controller"},
            {"layers", {{{"name", "Base"}, {"states", {{{"name", "Only"}, {"clip", clip}}}}}}}};
}

// Each event must fire once per pass of its point in the loop, even when one frame covers more
// than a whole loop: at 0.25 s a frame spans over two loops of 0.12 s.
TEST_F(AnimatorTest, EventsFireOncePerLoopWhateverTheFrameTime) {
    json clip = holdClip("Spine", 0, 0.12f);
    clip["events"] = {{{"time", 0.5}, {"function", "Step"}},
                      {{"time", 0.0}, {"function", "Value"}, {"int", 7}}};
    addFile("anim/tick.clip.json", clip);
    addFile("anim/tick.controller.json", singleState("anim/tick.clip.json"));
    engine.types().add<EventSink>("EventSink");

    // Frame times from small to twice the clip; the run ends between event times.
    for (double dt : {kDt, 0.25, 0.07}) {
        Animator& a = character("anim/tick.controller.json", "Ticker");
        EventSink& sink = a.object().addComponent<EventSink>();
        int frames = static_cast<int>(std::lround(2.0 / dt));
        stepFrames(engine, frames, dt);
        // 128 frames of 1/64 s are 2 s, or 16.67 loops. The event at 0.5 is passed at 0.5, 1.5 and
        // so on to 16.5, giving floor(16.17) + 1 = 17; the one at 0 fires at loops 0 to 16, also
        // 17. With 0.07 it is 29 frames and 16.92 loops, with the same counts.
        double loops = frames * dt / 0.12;
        EXPECT_EQ(sink.steps, static_cast<int>(std::floor(loops - 0.5)) + 1) << dt;
        EXPECT_EQ(static_cast<int>(sink.values.size()), static_cast<int>(std::floor(loops)) + 1)
            << dt;
        EXPECT_EQ(sink.values.front(), 7);
        engine.destroy(a.object());
        stepFrames(engine, 1);
    }
}

// The clip lasts 0.5 s, so 20 frames reach 0.625 of it and only the event at 0 has fired. The 25 s
// that follow run far past the end, yet the event at 1 may add just one more.
TEST_F(AnimatorTest, EventsAtBothEndsOfAOneShotClipFireOnce) {
    json clip = holdClip("Spine", 0, 0.5f, false);
    clip["events"] = {{{"time", 0.0}, {"function", "Step"}}, {{"time", 1.0}, {"function", "Step"}}};
    addFile("anim/once.clip.json", clip);
    addFile("anim/once.controller.json", singleState("anim/once.clip.json"));
    engine.types().add<EventSink>("EventSink");
    Animator& a = character("anim/once.controller.json");
    EventSink& sink = a.object().addComponent<EventSink>();
    stepFrames(engine, 20);
    EXPECT_EQ(sink.steps, 1);
    stepFrames(engine, 100, 0.25);
    EXPECT_EQ(sink.steps, 2);
}

// The 0.1 s clip loops ten times in these 64 frames, so the event comes up about ten times with
// nobody to take it, and the log must still hold one line.
TEST_F(AnimatorTest, EventWithoutReceiverIsWarnedOnce) {
    json clip = holdClip("Spine", 0, 0.1f);
    clip["events"] = {{{"time", 0.5}, {"function", "Nobody"}}};
    addFile("anim/lost.clip.json", clip);
    addFile("anim/lost.controller.json", singleState("anim/lost.clip.json"));
    LogCapture log;
    character("anim/lost.controller.json");
    stepFrames(engine, 64);
    EXPECT_EQ(log.count("Animation event 'Nobody'"), 1);
}

// ---------------------------------------------------------------- root motion

struct MotionTaker : Component {
    Vec3 taken;
    int calls = 0;
    // Having this callback on the object replaces the automatic movement. It adds up
    // deltaPosition, the motion of the current update, so taken ends as the whole distance.
    void onRootMotion() override {
        ++calls;
        taken += object().getComponent<Animator>()->deltaPosition();
    }
};

// Adds a looping clip whose root moves 1 m along +z in 1 s, so distance in metres equals time in
// seconds.
struct RootMotionTest : AnimatorTest {
    RootMotionTest() {
        json clip = holdClip("Spine", 0, 1.0f);
        clip["root"] = {{"times", {0, 1}}, {"positions", {{0, 0, 0}, {0, 0, 1.0}}}};
        addFile("anim/stride.clip.json", clip);
        addFile("anim/stride.controller.json", singleState("anim/stride.clip.json"));
    }
};

// Root motion is in the object's own space, so the clip's +z becomes world +x after a 90 degree
// turn. At the loop's end the root track jumps from 1 back to 0; that jump must not count as
// motion, or the object would end at 0.5 and not 1.5.
TEST_F(RootMotionTest, AppliedToTheObjectAlongItsFacing) {
    Animator& a = character("anim/stride.controller.json");
    a.object().setRotation(Quat::euler(0, 90, 0));  // facing +x
    a.applyRootMotion = true;
    stepFrames(engine, 96);  // 1.5 s: across a loop boundary
    EXPECT_NEAR(a.object().position().x, 1.5f, 1e-3);
    EXPECT_NEAR(a.object().position().z, 0, 1e-3);
}

TEST_F(RootMotionTest, TurningClipTurnsTheObjectAndBendsItsPath) {
    json clip = holdClip("Spine", 0, 1.0f);
    // Forward 1 m while turning right by 90 degrees, sampled finely.
    json times = json::array(), positions = json::array(), yaw = json::array();
    for (int i = 0; i <= 16; ++i) {
        float t = i / 16.0f, a = t * 90 * kDeg2Rad;
        times.push_back(t);
        // An arc of length 1 (radius 2/pi) starting along +z, bending to +x.
        float r = 2 / kPi;
        // At t = 1 the angle is 90 degrees and the point is (r, 0, r), about (0.64, 0, 0.64).
        positions.push_back({r * (1 - std::cos(a)), 0, r * std::sin(a)});
        yaw.push_back(t * 90);
    }
    clip["root"] = {{"times", times}, {"positions", positions}, {"yaw", yaw}};
    addFile("anim/arc.clip.json", clip);
    addFile("anim/arc.controller.json", singleState("anim/arc.clip.json"));
    Animator& a = character("anim/arc.controller.json");
    a.applyRootMotion = true;
    stepFrames(engine, 128);  // two loops: a half circle
    // The second loop starts at (r, 0, r) facing +x, where the clip's forward is +x and its right
    // is -z. It adds (r, 0, -r), which ends at (2r, 0, 0), about 1.27 m along x, facing 180
    // degrees. Motion added without the turn would end at (2r, 0, 2r).
    float r = 2 / kPi;
    EXPECT_NEAR(a.object().rotation().eulerAngles().y, 180, 0.5f);
    EXPECT_NEAR(a.object().position().x, 2 * r, 0.02f);
    EXPECT_NEAR(a.object().position().z, 0, 0.02f);
}

// applyRootMotion is left at its default, which must not move the object. The motion is still
// worked out: deltaPosition holds one frame's share, 1/64 m.
TEST_F(RootMotionTest, NotAppliedWhenSwitchedOff) {
    Animator& a = character("anim/stride.controller.json");
    stepFrames(engine, 32);
    EXPECT_NEAR(a.object().position().z, 0, 1e-6);
    EXPECT_NEAR(a.deltaPosition().z, 1.0f / 64, 1e-5);
}

// With applyRootMotion on, a component that takes the callback gets the motion and the object
// stays put. 32 frames give 32 calls and 0.5 m in all.
TEST_F(RootMotionTest, HandedToTheCallbackInsteadOfApplied) {
    engine.types().add<MotionTaker>("MotionTaker");
    Animator& a = character("anim/stride.controller.json");
    a.applyRootMotion = true;
    MotionTaker& m = a.object().addComponent<MotionTaker>();
    stepFrames(engine, 32);
    EXPECT_EQ(m.calls, 32);
    EXPECT_NEAR(m.taken.z, 0.5f, 1e-3);
    EXPECT_NEAR(a.object().position().z, 0, 1e-6);
}

// The callback follows the fixed step and not the frame: 1 s at 0.02 s gives 50 calls of 0.02 m
// each, against 64 frames. applyRootMotion is not set here, so the callback does not depend on it.
TEST_F(RootMotionTest, UpdateWithPhysicsRunsInFixedSteps) {
    engine.types().add<MotionTaker>("MotionTaker");
    Animator& a = character("anim/stride.controller.json");
    a.updateMode = AnimatorUpdateMode::Physics;
    MotionTaker& m = a.object().addComponent<MotionTaker>();
    stepFrames(engine, 64);  // 1 s of frames: 50 fixed steps of 0.02
    EXPECT_EQ(m.calls, 50);
    EXPECT_NEAR(a.deltaPosition().z, 0.02f, 1e-5);
    EXPECT_NEAR(m.taken.z, 1.0f, 1e-3);
}

// ---------------------------------------------------------------- layers and blends

TEST_F(AnimatorTest, LayersOverrideTheirMaskAndAddOnTop) {
    addFile("anim/spine10.clip.json", holdClip("Spine", 10));
    // Keys a leg that the Upper layer's mask leaves out, so any turn of that leg would show the
    // mask being ignored.
    json legs = holdClip("Spine", 30);
    legs["bones"]["LeftUpperLeg"] = {{"times", {0}}, {"euler", {{-25, 0, 0}}}};
    addFile("anim/upper30.clip.json", legs);
    addFile("anim/lean.clip.json", holdClip("Chest", 20));
    json ctl = {
        {"format", "gritline-controller"},
        {"layers",
         {{{"name", "Base"}, {"states", {{{"name", "S"}, {"clip", "anim/spine10.clip.json"}}}}},
          {{"name", "Upper"},
           {"weight", 0.5},
           {"mask", {"Spine", "Chest"}},
           {"states", {{{"name", "S"}, {"clip", "anim/upper30.clip.json"}}}}},
          {{"name", "Lean"},
           {"blending", "additive"},
           {"mask", {"Chest"}},
           {"states", {{{"name", "S"}, {"clip", "anim/lean.clip.json"}}}}}}}};
    addFile("anim/layers.controller.json", ctl);
    Animator& a = character("anim/layers.controller.json");
    stepFrames(engine, 1);
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), 20, 1e-2);        // 10 -> 30 at 0.5
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::LeftUpperLeg)), 0, 1e-3);  // outside the mask
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Chest)), 20, 1e-2);        // 0 -> 0, then +20
    // Upper is layer 1, so index 2 below is Lean. At full weight Upper replaces the Spine's 10
    // with 30, and Lean at half weight adds 10 of its 20 degrees to the Chest, which no other clip
    // here keys.
    a.setLayerWeight(a.layerIndex("Upper"), 1);
    a.setLayerWeight(2, 0.5f);
    stepFrames(engine, 1);
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), 30, 1e-2);
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Chest)), 10, 1e-2);
}

TEST_F(AnimatorTest, BlendTreesWeighTheirChildren) {
    addFile("anim/s0.clip.json", holdClip("Spine", 0));
    addFile("anim/s20.clip.json", holdClip("Spine", 20));
    addFile("anim/s40.clip.json", holdClip("Spine", 40));
    // The 1D children are listed out of threshold order (2, 0, 1), so the blend must not rely on
    // the order in the file.
    json ctl = {{"format", "gritline-controller"},
                {"parameters",
                 {{{"name", "v"}, {"type", "float"}},
                  {{"name", "x"}, {"type", "float"}},
                  {{"name", "y"}, {"type", "float"}}}},
                {"layers",
                 {{{"name", "Base"},
                   {"states",
                    {{{"name", "Line"},
                      {"blend1d",
                       {{"parameter", "v"},
                        {"children",
                         {{{"clip", "anim/s40.clip.json"}, {"threshold", 2}},
                          {{"clip", "anim/s0.clip.json"}, {"threshold", 0}},
                          {{"clip", "anim/s20.clip.json"}, {"threshold", 1}}}}}}},
                     {{"name", "Plane"},
                      {"blend2d",
                       {{"x", "x"},
                        {"y", "y"},
                        {"children",
                         {{{"clip", "anim/s0.clip.json"}, {"position", {0, 0}}},
                          {{"clip", "anim/s20.clip.json"}, {"position", {1, 0}}},
                          {{"clip", "anim/s40.clip.json"}, {"position", {0, 1}}}}}}}}}}}}}};
    addFile("anim/blend.controller.json", ctl);
    Animator& a = character("anim/blend.controller.json");
    struct Case {
        float v;
        float pitch;
    };
    // Values outside the thresholds hold the end child: -1 gives 0 degrees and 5 gives 40. Between
    // them the two neighbours are mixed, so 0.5 is halfway from 0 to 20 and 1.5 halfway from 20 to
    // 40.
    for (Case c : {Case{-1, 0}, Case{0.5f, 10}, Case{1.5f, 30}, Case{5, 40}}) {
        a.setFloat("v", c.v);
        stepFrames(engine, 1);
        EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), c.pitch, 0.2) << c.v;
    }
    a.play("Plane");
    // Each point lies exactly on a child's position, so that child alone should set the pose.
    for (auto [x, y, pitch] :
         {std::tuple{0.f, 0.f, 0.f}, std::tuple{1.f, 0.f, 20.f}, std::tuple{0.f, 1.f, 40.f}}) {
        a.setFloat("x", x);
        a.setFloat("y", y);
        stepFrames(engine, 1);
        EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), pitch, 0.2) << x << "," << y;
    }
}

TEST_F(AnimatorTest, BoneMissingFromTheSkeletonIsSkippedWithOneWarning) {
    json clip = holdClip("Spine", 15);
    clip["bones"]["UpperChest"] = {{"times", {0}}, {"euler", {{30, 0, 0}}}};
    addFile("anim/chest.clip.json", clip);
    addFile("anim/chest.controller.json", singleState("anim/chest.clip.json"));
    LogCapture log;
    engine.beginBatch();
    SceneObject& root = engine.createObject("Thin");
    buildHumanoidSkeleton(engine, root);
    // Renamed inside the batch, before the animator's first frame, so the clip's UpperChest track
    // finds no bone of that name. The Spine track of the same clip must go on working.
    root.findChild("Hips/Spine/Chest/UpperChest")->setName("Ribs");
    Animator& a = root.addComponent<Animator>();
    a.controller = "anim/chest.controller.json";
    engine.endBatch();
    stepFrames(engine, 10);
    EXPECT_EQ(log.count("no bone 'UpperChest' (animated by anim/chest.clip.json)"), 1);
    EXPECT_NEAR(pitchOf(a.bone(HumanoidBone::Spine)), 15, 1e-2);
    EXPECT_EQ(a.bone(HumanoidBone::UpperChest), nullptr);

    // A bone destroyed while playing: skipped from then on, one warning.
    engine.destroy(*a.bone(HumanoidBone::LeftHand));
    stepFrames(engine, 10);
    // The clip has no track for LeftHand, yet its loss is reported, once over the ten frames.
    EXPECT_EQ(log.count("bone 'LeftHand' is gone"), 1);
}

// The curve rises from 0 to 1 over 1 s, so 16 frames give 0.25. The controller declares a float of
// the same name, and the curve's value is expected there as well as from curve().
TEST_F(AnimatorTest, FloatCurvesFeedTheParameterOfTheirName) {
    json clip = holdClip("Spine", 0, 1.0f);
    clip["curves"] = {{"LeftFootHeight", {{"times", {0, 1}}, {"values", {0, 1}}}}};
    addFile("anim/curve.clip.json", clip);
    json ctl = singleState("anim/curve.clip.json");
    ctl["parameters"] = {{{"name", "LeftFootHeight"}, {"type", "float"}}};
    addFile("anim/curve.controller.json", ctl);
    Animator& a = character("anim/curve.controller.json");
    stepFrames(engine, 16);
    EXPECT_NEAR(a.curve("LeftFootHeight"), 0.25f, 1e-4);
    EXPECT_NEAR(a.getFloat("LeftFootHeight"), 0.25f, 1e-4);
}

}  // namespace

namespace {

// Four characters run the same 1 s clip for 16 frames, then for 16 more at time scale 0. Normal
// stops at 0.25; Unscaled ignores the scale and reaches 0.5; Halved moves at its state's
// speedParameter of 0.5 and stops at 0.125; Off covers 0.5 in the first half at speed 2 and is
// then disabled.
TEST_F(AnimatorTest, ClockFollowsModeSpeedAndEnabledFlag) {
    json ctl = singleState("anim/idle.clip.json");
    ctl["parameters"] = {{{"name", "rate"}, {"type", "float"}, {"default", 1}}};
    ctl["layers"][0]["states"][0]["speedParameter"] = "rate";
    addFile("anim/rate.controller.json", ctl);
    Animator& normal = character("anim/rate.controller.json", "Normal");
    Animator& unscaled = character("anim/rate.controller.json", "Unscaled");
    unscaled.updateMode = AnimatorUpdateMode::Unscaled;
    Animator& halved = character("anim/rate.controller.json", "Halved");
    halved.setFloat("rate", 0.5f);
    Animator& off = character("anim/rate.controller.json", "Off");
    off.speed = 2;
    stepFrames(engine, 16);
    off.setEnabled(false);
    engine.setTimeScale(0);
    stepFrames(engine, 16);
    EXPECT_NEAR(normal.currentState().normalizedTime, 0.25f, 1e-5);
    EXPECT_NEAR(unscaled.currentState().normalizedTime, 0.5f, 1e-5);
    EXPECT_NEAR(halved.currentState().normalizedTime, 0.125f, 1e-5);
    EXPECT_NEAR(off.currentState().normalizedTime, 0.5f, 1e-5);
}

// Start times that are huge, not a number or negative must leave a usable clock; the last two are
// expected to become 0.
TEST_F(AnimatorTest, WildStartTimesAreTamed) {
    json clip = holdClip("Spine", 0, 0.1f);
    clip["events"] = {{{"time", 0.5}, {"function", "Step"}}};
    addFile("anim/tick2.clip.json", clip);
    addFile("anim/tick2.controller.json", singleState("anim/tick2.clip.json"));
    engine.types().add<EventSink>("EventSink");
    Animator& a = character("anim/tick2.controller.json");
    EventSink& sink = a.object().addComponent<EventSink>();
    a.play("Only", 1e30f);
    stepFrames(engine, 4);
    a.play("Only", NAN);
    EXPECT_EQ(a.currentState().normalizedTime, 0);
    a.crossFade("Only", 0.1f, 0, -5);
    EXPECT_EQ(a.currentState().normalizedTime, 0);
    stepFrames(engine, 64);  // 1 s: 10 loops
    // The last second holds ten loops, so at least ten events. The upper limit of 18 leaves a
    // little room for the earlier starts and the fade, but not for catching up on the loops that
    // the huge start time skipped.
    EXPECT_GE(sink.steps, 10);
    EXPECT_LE(sink.steps, 10 + 4 * 2);
}

}  // namespace
