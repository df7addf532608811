// The player on foot in small scenes: speeds, crouch, jump, roll, steps, slopes, turning, death.
#include <cmath>

#include "engine/math/math.h"
#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

// Runs the whole character controller in small scenes built from boxes: a test lays ground, spawns
// the player, holds or taps keys, lets simulated time pass and reads position, flags and animator
// state. Nothing is mocked between key and movement, so the outcome depends on input, camera
// heading, physics and animation events together. Tolerances leave room for acceleration and
// settling, so a wait that is shortened can fail a check whose behaviour is right. Tests with
// several cases clear the scene before each one, since the player and boxes of the last case would
// otherwise remain.
class Locomotion : public PlayerScene {};

TEST_F(Locomotion, WalksAtHalfSpeedAndRunsAtOneAndAHalf) {
    flatGround();
    spawnPlayer();
    EXPECT_TRUE(player->IsGrounded);
    keyDown(Key::W);
    seconds(2);
    EXPECT_NEAR(player->velocityMultiplier(), 0.5f, 0.01f);
    // The factor scales a base speed of 3 units a second: 0.5 × 3 = 1.5 walking, and 1.5 × 3 = 4.5
    // running below.
    EXPECT_NEAR(horizontalSpeed(), 1.5f, 0.1f);
    // Two seconds at full walking speed would cover 3 m; the lower bound allows for the start from
    // rest.
    EXPECT_GT(position().z, 2.0f);
    EXPECT_NEAR(position().x, 0, 0.05f);

    keyDown(Key::LeftShift);
    seconds(3);
    EXPECT_TRUE(player->IsRunning);
    EXPECT_NEAR(player->velocityMultiplier(), 1.5f, 0.01f);
    EXPECT_NEAR(horizontalSpeed(), 4.5f, 0.1f);

    keyUp(Key::LeftShift);
    keyUp(Key::W);
    seconds(1.5);
    EXPECT_FALSE(player->IsMoving);
    EXPECT_LT(horizontalSpeed(), 0.05f);
    const float z = position().z;
    seconds(1);
    EXPECT_NEAR(position().z, z, 0.01f) << "stands still once stopped";
}

TEST_F(Locomotion, CrouchTogglesOnPressShortensTheCapsuleAndRunningEndsIt) {
    flatGround();
    spawnPlayer();
    auto& capsule = *player->object().getComponent<grit::CapsuleCollider>();
    ASSERT_FLOAT_EQ(capsule.height(), 1.8f);
    tap(Key::C);
    step();
    EXPECT_TRUE(player->IsCrouched);
    EXPECT_TRUE(player->anim->getBool("crouched"));
    EXPECT_FLOAT_EQ(capsule.height(), 1.2f);
    // The centre is half the new height, 1.2 / 2, which keeps the capsule's bottom at y = 0.
    // Shortening it about the old centre would lift it off the ground.
    EXPECT_NEAR(capsule.center().y, 0.6f, 1e-5f) << "feet stay on the ground";
    step(30);
    EXPECT_TRUE(player->IsCrouched) << "a released key leaves the toggle as it was";
    tap(Key::C);
    step();
    EXPECT_FALSE(player->IsCrouched);
    EXPECT_FLOAT_EQ(capsule.height(), 1.8f);

    tap(Key::C);
    step();
    ASSERT_TRUE(player->IsCrouched);
    keyDown(Key::LeftShift);
    step();
    EXPECT_FALSE(player->IsCrouched) << "running stands the character up";
    tap(Key::C);
    step();
    EXPECT_FALSE(player->IsCrouched) << "crouch is ignored while running";
}

TEST_F(Locomotion, JumpLeavesTheGroundOnceAndLands) {
    flatGround();
    spawnPlayer();
    tap(Key::F);
    EXPECT_TRUE(player->IsJumping);
    EXPECT_FALSE(player->IsGrounded);
    float top = 0;
    for (int i = 0; i < 24; ++i) {  // well inside the 0.5 s jump window
        step();
        top = std::max(top, position().y);
        tap(Key::F);  // refused while IsJumping is set
    }
    // The lower bound proves that the jump really lifts the body; the upper one that repeated
    // presses did not stack impulses.
    EXPECT_GT(top, 0.4f);
    EXPECT_LT(top, 1.6f);
    seconds(1.5);
    EXPECT_FALSE(player->IsJumping);
    EXPECT_TRUE(player->IsGrounded);
    EXPECT_NEAR(position().y, 0, 0.06f);
    // One impulse only: the refused presses did not lift it again (a second jump would
    // still be in the air or higher).
    EXPECT_LT(top, 1.6f);
}

TEST_F(Locomotion, RollIsStartedByTheClipAndCarriesTheBodyForward) {
    flatGround();
    spawnPlayer();
    tap(Key::Q);
    // The key alone does not set IsRolling; these frames let the animator enter the roll clip and
    // reach its event.
    step(6);
    EXPECT_TRUE(player->IsRolling) << "the roll clip's event sets the flag";
    EXPECT_FALSE(player->InverseKinematics);
    const float z0 = position().z;
    step(20);
    // 20 steps at 64 a second are about 0.31 s, or 1.25 m at full roll speed, so 0.8 m leaves some
    // slack.
    EXPECT_GT(position().z - z0, 0.8f) << "4 units a second along the facing";
    seconds(1.2);
    EXPECT_FALSE(player->IsRolling);
    EXPECT_TRUE(player->InverseKinematics);
    EXPECT_TRUE(player->CanMove);
}

// The cases bracket the climbing limit: 0.5 m is still climbed and 0.6 m is not.
struct StepCase {
    float height;
    bool climbs;
};

TEST_F(Locomotion, ClimbsSmallStepsAndStopsAtHigherOnesAndWalls) {
    for (StepCase c : {StepCase{0.1f, true}, StepCase{0.25f, true}, StepCase{0.4f, true},
                       StepCase{0.5f, true}, StepCase{0.6f, false}, StepCase{1.5f, false}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.height);
        clearScene();
        flatGround();
        // The box is 6 deep around z = 6, so its near face stands at z = 3 and its top at the
        // case's height.
        box("Step", {0, c.height / 2, 6}, {4, c.height, 6});
        spawnPlayer();
        keyDown(Key::W);
        seconds(4);
        if (c.climbs) {
            EXPECT_GT(position().z, 3.2f);
            EXPECT_NEAR(position().y, c.height, 0.08f);
        } else {
            // With a capsule radius of 0.3 the body can come to about z = 2.7 before it touches
            // the face at 3.
            EXPECT_LT(position().z, 2.75f);
            EXPECT_NEAR(position().y, 0, 0.08f);
        }
        keyUp(Key::W);
        seconds(1);
        EXPECT_FALSE(player->adjustingHeight()) << "the lift always ends";
        const Vec3 rest = position();
        seconds(1);
        EXPECT_LT((position() - rest).length(), 0.02f) << "and nothing drifts afterwards";
    }
}

TEST_F(Locomotion, AWallAheadStopsTheSpeedFactor) {
    flatGround();
    box("Wall", {0, 1.5f, 3}, {6, 3, 0.4f}, kWalls);
    spawnPlayer();
    keyDown(Key::W);
    // Running asks for a factor of 1.5, so a value near zero can only come from the wall check.
    keyDown(Key::LeftShift);
    seconds(3);
    EXPECT_TRUE(player->WallInFront);
    EXPECT_LT(player->velocityMultiplier(), 0.05f);
    // The wall's near face is at 3 - 0.2 = 2.8; subtracting the capsule radius of 0.3 gives the
    // furthest centre.
    EXPECT_LT(position().z, 2.8f - 0.3f + 0.01f);
}

TEST_F(Locomotion, AWallAheadAlsoStopsTheRoll) {
    flatGround();
    box("Wall", {0, 1.5f, 1.2f}, {6, 3, 0.4f}, kWalls);  // near face at z = 1.0
    spawnPlayer();
    tap(Key::Q);
    seconds(1.2);
    EXPECT_TRUE(player->WallInFront);
    // Contact alone would stop the capsule near 1.0 - 0.3 = 0.7. The tighter bound shows that the
    // roll is halted before it touches.
    EXPECT_LT(position().z, 0.45f) << "the roll does not push into the wall";
}

struct SlopeCase {
    float degrees;
    bool slides;
};

TEST_F(Locomotion, SlidesDownRampsSteeperThanTheLimitOnly) {
    for (SlopeCase c : {SlopeCase{30, false}, SlopeCase{44, false}, SlopeCase{50, true}}) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
        clearScene();
        flatGround();
        // A long ramp rising towards +z; the player stands on it 3 m up the slope.
        const float t = c.degrees * grit::kDeg2Rad;
        // The ramp's surface normal and uphill direction, at right angles to each other. At 30
        // degrees they are (0, 0.87, -0.5) and (0, 0.5, 0.87).
        const Vec3 up{0, std::cos(t), -std::sin(t)};
        const Vec3 along{0, std::sin(t), std::cos(t)};
        // Half of the 12 m length, so the ramp's lower edge starts at the origin. Moving the box
        // down its normal by half its thickness then puts the top face on that line.
        const Vec3 surface = along * 6.0f;
        box("Ramp", surface - up * 0.25f, {4, 0.5f, 12}, kTerrain, Quat::euler(-c.degrees, 0, 0));
        const Vec3 start = along * 3.0f + Vec3{0, 0.05f, 0};
        // Few settling steps are given here, because on the 50 degree ramp the player begins to
        // slide and the drop is measured from the start point.
        spawnPlayer(start, 4);
        EXPECT_NEAR(player->groundAngle(), c.degrees, 0.5f);
        seconds(0.5);
        EXPECT_EQ(player->IsSliding, c.slides);
        if (c.slides)
            EXPECT_LT(position().y, start.y - 0.3f);
        else
            EXPECT_NEAR(position().y, start.y - 0.05f, 0.1f);
    }
}

TEST_F(Locomotion, MovesRelativeToTheCameraHeading) {
    flatGround();
    spawnPlayer();
    ASSERT_NE(cam, nullptr);
    cam->rotY = 90;  // looking along +x
    // The rig needs a frame to turn the camera before the key is read against its heading.
    step(2);
    keyDown(Key::W);
    seconds(3);
    const Vec3 p = position();
    EXPECT_GT(p.x, 2.5f);
    EXPECT_LT(std::fabs(p.z), 1.0f) << "the path curves as the body turns, then runs straight";
    EXPECT_NEAR(player->object().forward().x, 1, 0.02f);
    keyUp(Key::W);
    keyDown(Key::A);  // left of a camera looking along +x is +z
    seconds(3);
    // Measured from where the first leg ended, since that path had already curved a little in z.
    EXPECT_GT(position().z, p.z + 2);
}

TEST_F(Locomotion, TurnsByTheRigsCameraEvenWithAnotherCameraFirstInTheScene) {
    flatGround();
    grit::SceneObject& other = engine.createObject("OverviewCamera");
    // It looks along -z, so steering by whichever camera comes first would send the player
    // backwards.
    other.setRotation(Quat::euler(0, 180, 0));
    other.addComponent<grit::render::Camera>();
    spawnPlayer();
    keyDown(Key::W);
    seconds(2);
    EXPECT_GT(position().z, 1.5f) << "forward is where the player's own view looks";
}

TEST_F(Locomotion, HealthAtZeroIsAFinalDeath) {
    flatGround();
    spawnPlayer();
    player->RagdollWhenDie = false;  // the death clip alone; the ragdoll's death has its own tests
    keyDown(Key::W);
    seconds(1);
    player->Health = 0;
    step();
    EXPECT_TRUE(player->IsDead);
    seconds(2);
    EXPECT_EQ(player->anim->currentState().name, "Die");
    EXPECT_FALSE(player->anim->getBool("die")) << "the trigger fired once and was used";
    // Tries to revive the character with W still held: health must be forced back to 0 and the key
    // must not move the body.
    player->Health = 50;
    const float z = position().z;
    seconds(1);
    EXPECT_TRUE(player->IsDead);
    EXPECT_EQ(player->Health, 0);
    EXPECT_NEAR(position().z, z, 0.01f) << "no more movement";
    EXPECT_FALSE(player->CanMove);
    EXPECT_FALSE(player->IsGrounded);
}

TEST_F(Locomotion, DeathKeepsOnlyTheHeadingOfATiltedBody) {
    flatGround();
    spawnPlayer();
    // A rotation edited component by component, far from unit length.
    player->object().setRotation(Quat(0.3f, 0.5f, 0.2f, 0.4f));
    // A value below zero must lead to the same death as exactly zero.
    player->Health = -5;
    step(2);
    const Quat r = player->object().rotation();
    EXPECT_NEAR(r.x, 0, 1e-6f);
    EXPECT_NEAR(r.z, 0, 1e-6f);
    // Zeroing x and z alone would leave 0.25 + 0.16 = 0.41, so this also demands that the heading
    // is brought back to unit length.
    EXPECT_NEAR(r.y * r.y + r.w * r.w, 1, 1e-5f);
}

TEST_F(Locomotion, ScriptsAndDelayedCallsFreezeAndReleaseTheCharacter) {
    flatGround();
    spawnPlayer();
    ASSERT_TRUE(
        engine.types().invoke(*player, "DisableLocomotionForTime", grit::CallArg::ofFloat(0.5f)));
    keyDown(Key::W);
    // 0.4 s lies inside the 0.5 s freeze; the further 0.3 s below takes the time to 0.7 s, past
    // its end.
    seconds(0.4);
    EXPECT_TRUE(player->DisableAllMove);
    EXPECT_LT(position().z, 0.05f);
    seconds(0.3);
    EXPECT_FALSE(player->DisableAllMove) << "EnableMove ran by name";
    // W has been down all along, so movement must resume without a new press.
    seconds(1);
    EXPECT_GT(position().z, 0.5f);
}

TEST_F(Locomotion, ABareControllerWithoutItsPartsRunsWithoutCrashing) {
    // No animator, body, audio, camera, rig, physics layers or input system in this scene.
    grit::SceneObject& o = engine.createObject("Lonely");
    auto& c = o.addComponent<ThirdPersonController>();
    o.addComponent<CamPivotController>();
    step(10);
    // Death is run too, as it takes another path through the same absent parts.
    c.Health = 0;
    step(10);
    EXPECT_TRUE(c.IsDead);
    // Nothing in this scene assigns it, so the controller must have provided the transform itself.
    EXPECT_NE(c.DirectionTransform.get(), nullptr);
}

}  // namespace
}  // namespace game::test
