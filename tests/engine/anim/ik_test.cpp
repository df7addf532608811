/*
 * Tests inverse kinematics first as plain maths, then through a running animator. The maths tests
 * call solveTwoBone and clampDirection on bare points and rebuild the limb from the returned
 * rotations. The animator tests hang a Goals component on a character; its onIkPass runs the
 * test's own function during a frame, which sets goals and weights, and the bones are read once
 * the frame is done. Goals are world positions, and the character stands away from the origin.
 */
#include <gtest/gtest.h>

#include "engine/anim/ik.h"
#include "engine/core/random.h"
#include "tests/engine/anim/anim_fixture.h"

using namespace grit;
using grit::test::AnimFixture;
using grit::test::stepFrames;
using nlohmann::json;

namespace {

// Rebuilds the end of the chain from the solver's rotations. upper turns the whole limb about a,
// and lower then turns the second segment on top of that, so lower must be applied after upper.
Vec3 endAfter(Vec3 a, Vec3 b, Vec3 c, const TwoBoneDeltas& d) {
    Vec3 b2 = a + d.upper * (b - a);
    return b2 + d.lower * (d.upper * (c - b));
}

TEST(TwoBoneIk, ReachesReachableTargetsWithinAMillimetre) {
    Vec3 a{0, 1, 0}, b{0, 0.55f, 0.02f}, c{0, 0.1f, 0};
    Random rng(7);
    for (int i = 0; i < 200; ++i) {
        Vec3 dir =
            Vec3{rng.range(-1.f, 1.f), rng.range(-1.f, 1.f), rng.range(-1.f, 1.f)}.normalized();
        if (dir.lengthSquared() == 0) continue;
        // Each segment is about 0.4504 long, giving a reach of about 0.9009, so a distance below
        // 0.89 can be met. The equal lengths also let the limb fold up far enough for the near
        // targets.
        Vec3 target = a + dir * rng.range(0.1f, 0.89f);
        TwoBoneDeltas d = solveTwoBone(a, b, c, target, {0, 0, 1});
        EXPECT_LT(distance(endAfter(a, b, c, d), target), 1e-3f) << i;
        // Bone lengths stay.
        Vec3 b2 = a + d.upper * (b - a);
        EXPECT_NEAR(distance(a, b2), distance(a, b), 1e-4f);
    }
}

TEST(TwoBoneIk, StretchesTowardUnreachableTargetsWithoutNaN) {
    Vec3 a{0, 1, 0}, b{0, 0.55f, 0.02f}, c{0, 0.1f, 0};
    float reach = distance(a, b) + distance(b, c);
    // The first two targets are 3 and 6 away, past the reach, so the limb must lie straight
    // towards them. The last two are at or almost at the root, where the direction is missing or
    // barely defined, and need only give finite results.
    for (Vec3 target : {Vec3{3, 1, 0}, Vec3{0, -5, 0}, Vec3{0, 1, 0}, Vec3{0, 1.0001f, 0}}) {
        TwoBoneDeltas d = solveTwoBone(a, b, c, target, {0, 0, 1});
        Vec3 end = endAfter(a, b, c, d);
        ASSERT_TRUE(end.isFinite());
        ASSERT_TRUE(d.upper.isFinite() && d.lower.isFinite());
        if (distance(a, target) > reach) {
            EXPECT_NEAR(distance(a, end), reach, 1e-3f);
            EXPECT_LT(angle(end - a, target - a), 0.5f);
        }
    }
    // Degenerate chains leave the pose alone.
    TwoBoneDeltas same = solveTwoBone(a, a, c, {1, 1, 1}, {0, 0, 1});
    // With a and b at the same point the upper bone has no direction to turn from, so no rotation
    // is expected.
    EXPECT_EQ(same.upper, Quat{});
    TwoBoneDeltas nan = solveTwoBone(a, b, c, {NAN, 0, 0}, {0, 0, 1});
    EXPECT_EQ(nan.lower, Quat{});
}

TEST(LookAtClamp, LimitsTheTurn) {
    EXPECT_FLOAT_EQ(lookAtMaxAngle(0), 180);
    EXPECT_FLOAT_EQ(lookAtMaxAngle(0.5f), 90);
    // Directly opposite vectors do not say which way to turn, yet the result must still lie 90
    // degrees from the start. The second case is 45 degrees off and clamped to 30, which leaves 15
    // to the target; turning the wrong way would leave 75.
    Vec3 r = clampDirection({0, 0, 1}, {0, 0, -1}, 90);
    EXPECT_NEAR(angle(Vec3{0, 0, 1}, r), 90, 1e-3);
    Vec3 s = clampDirection({0, 0, 1}, {1, 0, 1}, 30);
    EXPECT_NEAR(angle(Vec3{0, 0, 1}, s), 30, 1e-3);
    EXPECT_LT(angle(s, Vec3{1, 0, 1}), 15.01f);  // turned the right way
}

// ---------------------------------------------------------------- through the animator

struct Goals : Component {
    // Set by each test and run during the frame. It may stay empty, in which case only the layer
    // index is recorded.
    std::function<void(Animator&, int)> pass;
    std::vector<int> layers;
    void onIkPass(int layer) override {
        layers.push_back(layer);
        if (pass) pass(*object().getComponent<Animator>(), layer);
    }
};

struct AnimatorIkTest : ::testing::Test, AnimFixture {
    Animator* a = nullptr;
    Goals* goals = nullptr;
    // The files are added before the character that loads them, and Goals is registered before it
    // is added to the object. Base does not mention 'ikPass', Arms turns it on and Face turns it
    // off, so the layers differ in whether they get a pass. The offset from the origin would
    // expose a goal wrongly taken as local to the character.
    AnimatorIkTest() {
        addFile("anim/stand.clip.json", holdClip("Spine", 0));
        json ctl = {
            {"format", "gritline-controller"},
            {"layers",
             {{{"name", "Base"}, {"states", {{{"name", "S"}, {"clip", "anim/stand.clip.json"}}}}},
              {{"name", "Arms"},
               {"ikPass", true},
               {"mask", {"LeftUpperArm"}},
               {"states", {{{"name", "S"}, {"clip", "anim/stand.clip.json"}}}}},
              {{"name", "Face"},
               {"ikPass", false},
               {"mask", {"Head"}},
               {"states", {{{"name", "S"}, {"clip", "anim/stand.clip.json"}}}}}}}};
        addFile("anim/ik.controller.json", ctl);
        engine.types().add<Goals>("Goals");
        a = &character("anim/ik.controller.json");
        a->object().setPosition({2, 0, 3});
        goals = &a->object().addComponent<Goals>();
    }
    SceneObject* bone(HumanoidBone b) { return a->bone(b); }
};

TEST_F(AnimatorIkTest, PassRunsPerLayerThatAsksForIt) {
    stepFrames(engine, 2);
    // Two frames with passes for layers 0 and 1 each; Face, layer 2, never appears.
    EXPECT_EQ(goals->layers, (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(AnimatorIkTest, FootAndHandReachTheirGoals) {
    Vec3 footGoal{2.1f, 0.35f, 3.3f};  // a step up and forward
    Vec3 handGoal{1.7f, 1.3f, 3.35f};
    Quat footTurn = Quat::euler(-20, 10, 0);
    goals->pass = [&](Animator& an, int layer) {
        // Arms gets a pass as well, so the goals are set in the base layer's pass only.
        if (layer != 0) return;
        // Before any goal is set, ikPosition reports where the animation has put the foot.
        EXPECT_NEAR(
            distance(an.ikPosition(IkGoal::LeftFoot), bone(HumanoidBone::LeftFoot)->position()), 0,
            1e-5);
        an.setIkPosition(IkGoal::LeftFoot, footGoal);
        an.setIkPositionWeight(IkGoal::LeftFoot, 1);
        an.setIkRotation(IkGoal::LeftFoot, footTurn);
        an.setIkRotationWeight(IkGoal::LeftFoot, 1);
        an.setIkPosition(IkGoal::LeftHand, handGoal);
        an.setIkPositionWeight(IkGoal::LeftHand, 1);
    };
    stepFrames(engine, 1);
    EXPECT_LT(distance(bone(HumanoidBone::LeftFoot)->position(), footGoal), 1e-3f);
    EXPECT_LT(angle(bone(HumanoidBone::LeftFoot)->rotation(), footTurn), 0.1f);
    EXPECT_LT(distance(bone(HumanoidBone::LeftHand)->position(), handGoal), 1e-3f);
    // The knee bends forward, the way a knee does.
    Vec3 knee = bone(HumanoidBone::LeftLowerLeg)->position();
    Vec3 hip = bone(HumanoidBone::LeftUpperLeg)->position();
    // No hint is given here, so the forward bend has to come from the solver's default.
    EXPECT_GT(dot(knee - hip, Vec3::forward()), 0.05f);
    // The right side was not asked to move.
    EXPECT_NEAR(bone(HumanoidBone::RightFoot)->position().y, 0.06f, 1e-4);
}

TEST_F(AnimatorIkTest, HintTurnsTheKneeTowardsIt) {
    // Filled in during the pass, because the goal depends on the animated foot, and compared after
    // the frame.
    Vec3 goal;
    goals->pass = [&](Animator& an, int layer) {
        if (layer != 0) return;
        goal = an.ikPosition(IkGoal::LeftFoot) + Vec3{0, 0.3f, 0};  // foot up: the knee must bend
        an.setIkPosition(IkGoal::LeftFoot, goal);
        an.setIkPositionWeight(IkGoal::LeftFoot, 1);
        an.setIkHintPosition(IkGoal::LeftFoot, an.object().position() + Vec3{-1.5f, 0.5f, 0});
        an.setIkHintWeight(IkGoal::LeftFoot, 1);
    };
    stepFrames(engine, 1);
    Vec3 hip = bone(HumanoidBone::LeftUpperLeg)->position();
    Vec3 knee = bone(HumanoidBone::LeftLowerLeg)->position();
    EXPECT_LT(distance(bone(HumanoidBone::LeftFoot)->position(), goal), 1e-3f);
    EXPECT_LT(knee.x - hip.x, -0.1f);  // out to the left, where the hint is
    // At full weight the hint replaces the forward bend instead of mixing with it, so hardly any
    // forward offset may remain.
    EXPECT_LT(std::fabs(knee.z - hip.z), 0.05f);
}

TEST_F(AnimatorIkTest, HalfWeightGoesHalfWayAndUnreachableStretches) {
    Vec3 start;
    goals->pass = [&](Animator& an, int layer) {
        if (layer != 0) return;
        start = an.ikPosition(IkGoal::RightFoot);
        an.setIkPosition(IkGoal::RightFoot, start + Vec3{0, 0.3f, 0});
        an.setIkPositionWeight(IkGoal::RightFoot, 0.5f);
        an.setIkPosition(IkGoal::RightHand, {50, 40, 30});
        an.setIkPositionWeight(IkGoal::RightHand, 1);
    };
    stepFrames(engine, 1);
    // Half weight on a goal 0.3 higher lifts the foot by 0.15.
    EXPECT_LT(distance(bone(HumanoidBone::RightFoot)->position(), start + Vec3{0, 0.15f, 0}),
              1e-3f);
    Vec3 shoulder = bone(HumanoidBone::RightUpperArm)->position();
    Vec3 hand = bone(HumanoidBone::RightHand)->position();
    ASSERT_TRUE(hand.isFinite());
    EXPECT_LT(angle(hand - shoulder, Vec3{50, 40, 30} - shoulder), 0.5f);
    // The target is far out of reach, so the hand ends up a full arm's length, 0.54, from the
    // shoulder.
    EXPECT_NEAR(distance(hand, shoulder), 0.54f, 2e-3);
}

TEST_F(AnimatorIkTest, LookAtTurnsTheHeadWithinTheClamp) {
    Vec3 behind = a->object().position() + Vec3{0, 1.7f, -5};
    Vec3 left = a->object().position() + Vec3{-3, 1.7f, 3};
    // The pass captures target and clamp by reference, so changing them here is enough to steer
    // the next frame.
    Vec3 target = behind;
    float clamp = 0.5f;
    goals->pass = [&](Animator& an, int layer) {
        if (layer != 0) return;
        an.setLookAtPosition(target);
        an.setLookAtWeight(1, 0, 1, 0, clamp);
    };
    auto headTurn = [&] {
        return angle(bone(HumanoidBone::Head)->rotation() * Vec3::forward(), Vec3::forward());
    };
    stepFrames(engine, 1);
    // The target is straight behind, a turn of 180 degrees, and a clamp of 0.5 allows only 90.
    EXPECT_NEAR(headTurn(), 90, 0.5f);
    target = left;
    clamp = 0;
    stepFrames(engine, 1);
    Vec3 head = bone(HumanoidBone::Head)->position();
    EXPECT_LT(angle(bone(HumanoidBone::Head)->rotation() * Vec3::forward(), left - head), 0.5f);
    // With body weight the spine takes part of the turn.
    goals->pass = [&](Animator& an, int layer) {
        if (layer != 0) return;
        an.setLookAtPosition(left);
        an.setLookAtWeight(1, 0.5f, 0, 0, 0);
    };
    stepFrames(engine, 1);
    float spine = angle(bone(HumanoidBone::Spine)->rotation() * Vec3::forward(), Vec3::forward());
    // The target is about 45 degrees to the side. The spine must turn noticeably towards it, but
    // with a body weight of 0.5 it must not take the whole turn.
    EXPECT_GT(spine, 3);
    EXPECT_LT(spine, 20);
}

TEST_F(AnimatorIkTest, BodyPositionMovesTheHipsBeforeTheFeet) {
    Vec3 footBefore;
    goals->pass = [&](Animator& an, int layer) {
        if (layer != 0) return;
        footBefore = an.ikPosition(IkGoal::LeftFoot);
        an.setBodyPosition(an.bodyPosition() - Vec3{0, 0.2f, 0});
        // The foot's goal was read before the body was lowered, so the left leg has to bend to
        // keep the foot in place while the hips drop from 0.95 to 0.75. The right foot has no goal
        // and sinks by the same 0.2, from 0.06 to -0.14.
        an.setIkPosition(IkGoal::LeftFoot, footBefore);
        an.setIkPositionWeight(IkGoal::LeftFoot, 1);
    };
    stepFrames(engine, 1);
    EXPECT_NEAR(bone(HumanoidBone::Hips)->position().y, 0.75f, 1e-4);
    EXPECT_LT(distance(bone(HumanoidBone::LeftFoot)->position(), footBefore), 1e-3f);
    EXPECT_NEAR(bone(HumanoidBone::RightFoot)->position().y, -0.14f,
                1e-3);  // went down with the body
}

}  // namespace
