// Foot placement on the shipped player: a foot on a 30 cm step with the body lowered so the
// other reaches the ground below, ground too high to step on, no ground under the right foot,
// the fade the controller throws while airborne, and feet set by a designer.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/math/math.h"
#include "game/common/descendants.h"
#include "game/player/orra_foot_placement.h"
#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

using grit::HumanoidBone;

class FootPlacement : public PlayerScene {
  protected:
    OrraFootPlacement& feet() const { return *player->object().getComponent<OrraFootPlacement>(); }
    grit::SceneObject& bone(HumanoidBone b) const { return *player->anim->bone(b); }
    /// The player held still (a kinematic body) with its origin at `at`.
    void standStill(Vec3 at) {
        spawnPlayer(at, 2);
        body().setKinematic(true);
        player->object().setPosition(at);
        seconds(3);
    }
    float animatedHipsY() const { return player->object().position().y + 0.95f; }
};

TEST_F(FootPlacement, AFootOnAStepAndTheBodyLoweredToTheOther) {
    flatGround();
    // The character stands on a 30 cm step's edge: its left foot on the step, the right over
    // the ground below.
    box("Step", {-1, 0.15f, 0}, {2, 0.3f, 2});
    standStill({0, 0.3f, 0});
    const OrraFootPlacement& f = feet();
    EXPECT_GT(f.TransitionIKtoFKWeight, 0.99f);
    EXPECT_TRUE(f.LeftHit && f.RightHit);
    EXPECT_NEAR(f.BodyPositionOffset, -0.3f, 0.01f) << "the lower side decides";
    EXPECT_NEAR(bone(HumanoidBone::Hips).position().y, animatedHipsY() - 0.3f, 0.02f);
    EXPECT_NEAR(bone(HumanoidBone::RightFoot).position().y, 0 + f.FootHeight, 0.015f)
        << "the right foot reaches the ground below";
    EXPECT_NEAR(bone(HumanoidBone::LeftFoot).position().y, 0.3f + f.FootHeight, 0.015f)
        << "the left foot stays on the step";
}

TEST_F(FootPlacement, GroundOutOfReachOrMissing) {
    struct Case {
        const char* name;
        Vec3 stepCentre;
        Vec3 stepSize;
        bool holeUnderRight;
    };
    // The character stands at the origin, its left foot at x -0.1, its right at x 0.1.
    const Case cases[] = {
        // 0.7 m up under the left foot: higher than MaxStepHeight, so not stepped on.
        {"too high", {-0.35f, 0.35f, 0}, {0.4f, 0.7f, 1}, false},
        // Nothing under the right foot (a hole): the whole foot IK stays off.
        {"no ground right", {}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearScene();
        if (c.holeUnderRight) {
            box("GroundLeft", {-20, -0.5f, 0}, {40, 1, 40});
        } else {
            flatGround();
            box("Ledge", c.stepCentre, c.stepSize);
        }
        standStill({0, 0, 0});
        const OrraFootPlacement& f = feet();
        if (c.holeUnderRight) {
            EXPECT_FALSE(f.RightHit);
            EXPECT_EQ(player->anim->ikPositionWeight(grit::IkGoal::LeftFoot), 0)
                << "no goal even for the foot over ground";
            EXPECT_NEAR(bone(HumanoidBone::Hips).position().y, animatedHipsY(), 0.02f);
        } else {
            EXPECT_TRUE(f.LeftHit);
            EXPECT_NEAR(f.SmothedLeftFootPosition.y, f.FootHeight, 0.01f)
                << "the foot stays at the character's own height";
            EXPECT_NEAR(bone(HumanoidBone::LeftFoot).position().y, f.FootHeight, 0.015f);
        }
    }
}

TEST_F(FootPlacement, FadesOutWhileAirborneAndBlocksTheBody) {
    flatGround();
    // Standing on the world's origin: the ground found there is ground all the same.
    spawnPlayer({}, 120);
    OrraFootPlacement& f = feet();
    EXPECT_GT(f.TransitionIKtoFKWeight, 0.99f);
    EXPECT_TRUE(f.SmoothIKTransition);
    tap(Key::F);  // jump
    step(12);
    EXPECT_FALSE(f.SmoothIKTransition);
    EXPECT_TRUE(f.BlockBodyPositioning);
    EXPECT_FALSE(f.EnableDynamicBodyPlacing);
    EXPECT_LT(f.TransitionIKtoFKWeight, 0.7f);
    // Landed: the fade comes back, and the block ends half a second after ground is found.
    seconds(2);
    EXPECT_TRUE(f.SmoothIKTransition);
    EXPECT_FALSE(f.BlockBodyPositioning);
    EXPECT_GT(f.TransitionIKtoFKWeight, 0.99f);
}

TEST_F(FootPlacement, FeetSetByADesignerStillGetTheirMarkersAndGoals) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20}, 0);
    box("Step", {-1, 0.15f, 0}, {2, 0.3f, 2}, 0);
    engine.beginBatch();
    grit::SceneObject& hero = engine.createObject("Hero");
    grit::buildHumanoidSkeleton(engine, hero);
    grit::Animator& a = hero.addComponent<grit::Animator>();
    a.controller = "anim/player.controller.json";
    OrraFootPlacement& f = hero.addComponent<OrraFootPlacement>();
    f.LeftFoot = a.bone(HumanoidBone::LeftFoot);
    f.RightFoot = a.bone(HumanoidBone::RightFoot);
    f.FootHeight = 0.06f;
    engine.endBatch();
    hero.setPosition({0, 0.3f, 0});
    seconds(3);
    EXPECT_EQ(f.anim.get(), &a) << "the animator is found all the same";
    for (const char* marker :
         {"Left Foot Position", "Right Foot Position", "Left Foot BASE UP", "Right Foot BASE UP"})
        EXPECT_NE(findDescendant(hero, marker), nullptr) << marker;
    EXPECT_NEAR(f.BodyPositionOffset, -0.3f, 0.01f);
    EXPECT_NEAR(a.bone(HumanoidBone::RightFoot)->position().y, 0.06f, 0.015f);
}

}  // namespace
}  // namespace game::test
