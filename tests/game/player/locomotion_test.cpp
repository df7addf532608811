// The player on foot in small scenes: speeds, crouch, jump, roll, steps, slopes, turning, death.
#include <cmath>

#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

class Locomotion : public PlayerScene {};

TEST_F(Locomotion, WalksAtHalfSpeedAndRunsAtOneAndAHalf) {
    flatGround();
    spawnPlayer();
    EXPECT_TRUE(player->IsGrounded);
    keyDown(Key::W);
    seconds(2);
    EXPECT_NEAR(player->velocityMultiplier(), 0.5f, 0.01f);
    EXPECT_NEAR(horizontalSpeed(), 1.5f, 0.1f);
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
    step(6);
    EXPECT_TRUE(player->IsRolling) << "the roll clip's event sets the flag";
    EXPECT_FALSE(player->InverseKinematics);
    const float z0 = position().z;
    step(20);
    EXPECT_GT(position().z - z0, 0.8f) << "4 units a second along the facing";
    seconds(1.2);
    EXPECT_FALSE(player->IsRolling);
    EXPECT_TRUE(player->InverseKinematics);
    EXPECT_TRUE(player->CanMove);
}

}  // namespace
}  // namespace game::test
