/*
 * Pins down the conventions of the engine's scalar, vector and quaternion helpers: angles in
 * degrees, +y as up, a positive yaw turning +z towards +x, and a defined result for degenerate
 * input. Literal values go in, and the result is compared within a tolerance, or exactly where it
 * must be exact. Rotations are checked largely through the vector they turn, because q and -q are
 * the same rotation and comparing components could reject a correct one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"
#include "tests/support/vec_expect.h"

using namespace grit;

namespace {

using test::expectNear;

TEST(Scalar, AnglesTakeTheShorterArc) {
    struct Case {
        float a, b, delta;
    } cases[] = {{10, 30, 20},   {350, 10, 20}, {10, 350, -20}, {0, 180, 180},
                 {0, -180, 180}, {720, 90, 90}, {-90, 90, 180}};
    // The deltas lie in (-180, 180]: 10 - 350 = -340, plus 360 gives 20, and 0 to -180 gives +180,
    // so a half turn has one sign.
    for (auto c : cases)
        EXPECT_NEAR(deltaAngle(c.a, c.b), c.delta, 1e-4f) << c.a << "->" << c.b;
    // The result continues from the start value unwrapped: 350 + 0.5 * 20 = 360, and a 0 would
    // fail.
    EXPECT_NEAR(lerpAngle(350, 10, 0.5f), 360.0f, 1e-4f);
    EXPECT_NEAR(moveTowardsAngle(350, 10, 5), 355.0f, 1e-4f);
    // A step longer than the arc of 20 ends on the target as it was passed, 10 and not 370.
    EXPECT_NEAR(moveTowardsAngle(350, 10, 50), 10.0f, 1e-4f);
}

TEST(Scalar, ClampsAndSteps) {
    EXPECT_EQ(clamp01(-1), 0);
    EXPECT_EQ(clamp01(2), 1);
    // The factor is clamped to 1, so 2 does not extrapolate to 20.
    EXPECT_EQ(lerp(0, 10, 2), 10);
    EXPECT_EQ(moveTowards(0, 10, 3), 3);
    EXPECT_EQ(moveTowards(9, 10, 3), 10);
    EXPECT_EQ(inverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(inverseLerp(2, 2, 3), 0.0f) << "degenerate range gives 0, not NaN";
    EXPECT_NEAR(repeat(-1, 360), 359, 1e-4f);
}

TEST(Vec, NormaliseFloorAndClampMagnitude) {
    expectNear(Vec3(3, 0, 4).normalized(), {0.6f, 0, 0.8f});
    // Too short to give a reliable direction, so the result is zero and not a unit vector.
    expectNear(Vec3(1e-6f, 0, 0).normalized(), {0, 0, 0});
    expectNear(clampMagnitude({3, 0, 4}, 1), {0.6f, 0, 0.8f});
    expectNear(clampMagnitude({0.3f, 0, 0.4f}, 1), {0.3f, 0, 0.4f});
    expectNear(moveTowards(Vec3(0, 0, 0), Vec3(0, 0, 10), 4), {0, 0, 4});
    EXPECT_TRUE(samePoint({1, 1, 1}, {1, 1, 1.000001f}));
    EXPECT_FALSE(samePoint({1, 1, 1}, {1, 1, 1.001f}));
}

TEST(Vec, AnglesBetweenDirections) {
    EXPECT_NEAR(angle(Vec3::forward(), Vec3::right()), 90, 1e-3f);
    EXPECT_NEAR(angle(Vec3::forward(), Vec3::zero()), 0, 1e-6f);
    // +z towards +x is a positive turn about +y.
    EXPECT_NEAR(signedAngle(Vec3::forward(), Vec3::right(), Vec3::up()), 90, 1e-3f);
    EXPECT_NEAR(signedAngle(Vec3::forward(), -Vec3::right(), Vec3::up()), -90, 1e-3f);
}

TEST(Quat, YawTakesForwardTowardsRight) {
    expectNear(Quat::euler(0, 90, 0) * Vec3::forward(), Vec3::right());
    expectNear(Quat::angleAxis(90, Vec3::up()) * Vec3::forward(), Vec3::right());
    // Pitch +90 about x takes +z down to -y (left-handed).
    expectNear(Quat::euler(90, 0, 0) * Vec3::forward(), {0, -1, 0});
    // Roll +90 about z takes +x to +y.
    expectNear(Quat::euler(0, 0, 90) * Vec3::right(), {0, 1, 0});
}

TEST(Quat, EulerComposesRollThenPitchThenYaw) {
    Quat q = Quat::euler(30, 40, 50);
    Quat manual = Quat::euler(0, 40, 0) * Quat::euler(30, 0, 0) * Quat::euler(0, 0, 50);
    EXPECT_NEAR(std::fabs(dot(q, manual)), 1.0f, 1e-5f);
    Vec3 e = q.eulerAngles();
    expectNear(e, {30, 40, 50}, 1e-2f);
    // Angles read back in the range from 0 to 360, so the pitch of -20 returns as 340.
    expectNear(Quat::euler(-20, 200, 0).eulerAngles(), {340, 200, 0}, 1e-2f);
}

TEST(Quat, DegenerateInputsGiveIdentity) {
    EXPECT_EQ(Quat::angleAxis(45, Vec3::zero()), Quat::identity());
    EXPECT_EQ(Quat(0, 0, 0, 0).normalized(), Quat::identity());
    EXPECT_EQ(Quat(NAN, 0, 0, 1).normalized(), Quat::identity());
    EXPECT_EQ(Quat::lookRotation(Vec3::zero()), Quat::identity());
    Quat q = Quat(0.1f, 0.2f, 0.3f, 2.0f).normalized();
    EXPECT_NEAR(dot(q, q), 1.0f, 1e-6f);
}

TEST(Quat, LookFromToSlerpRotateTowards) {
    expectNear(Quat::lookRotation({1, 0, 0}) * Vec3::forward(), {1, 0, 0});
    expectNear(Quat::lookRotation({0, 1, 0}) * Vec3::forward(), {0, 1, 0});  // along up
    // Opposite directions have a zero cross product, so the turn needs an axis from elsewhere.
    expectNear(Quat::fromToRotation({0, 0, 1}, {0, 0, -1}) * Vec3::forward(), {0, 0, -1});
    Quat a = Quat::identity(), b = Quat::euler(0, 90, 0);
    expectNear(slerp(a, b, 0.5f) * Vec3::forward(), {std::sqrt(0.5f), 0, std::sqrt(0.5f)});
    EXPECT_NEAR(angle(a, b), 90, 1e-3f);
    EXPECT_NEAR(angle(rotateTowards(a, b, 30), a), 30, 1e-2f);
    EXPECT_NEAR(angle(rotateTowards(a, b, 300), b), 0, 1e-2f);
}

}  // namespace
