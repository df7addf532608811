// Joints: a hinge and a cone-twist hold their pivot and their limits under a hard swing, keep
// their zero pose when a body is rebuilt (kinematic and back), and leave the world cleanly.
#include <cmath>

#include "engine/math/math.h"
#include "tests/engine/physics/physics_fixture.h"

using namespace grit;
using grit::test::PhysicsTest;

namespace {

struct JointTest : PhysicsTest {
    /// A 1 kg bar hanging from a fixed anchor (a kinematic body) at the origin, along -y.
    SceneObject* anchor = nullptr;
    SceneObject* bar = nullptr;
    template <class J>
    J& hang(Vec3 at = {0, 5, 0}) {
        anchor = &make("anchor", at);
        body(*anchor, 1, true);
        box(*anchor, {0.1f, 0.1f, 0.1f});
        bar = &make("bar", at);
        body(*bar);
        auto& c = bar->addComponent<BoxCollider>();
        c.setSize({0.1f, 1, 0.1f});
        c.setCenter({0, -0.5f, 0});
        J& j = bar->addComponent<J>();
        j.connectedBody = anchor->getComponent<Body>();
        return j;
    }
    /// The bar's turn from its start about `axis` (degrees), and how far its top left the pivot.
    float turn(Vec3 axis) const {
        const Quat r = bar->rotation();
        const Vec3 v = r * Vec3{0, -1, 0};
        return signedAngle(Vec3{0, -1, 0}, projectOnPlane(v, axis), axis);
    }
    float pivotDrift() const { return distance(bar->position(), anchor->position()); }
};

TEST_F(JointTest, HingeTurnsAboutItsAxisWithinItsLimits) {
    auto& h = hang<HingeJoint>();
    h.axis = {1, 0, 0};
    h.setLimits(-30, 60);
    step();
    ASSERT_TRUE(h.inWorld());
    struct Case {
        float spin;  // rad/s about +x
        float limit;
    };
    // Spun as fast as a limb in a hard fall: about 9 degrees a step.
    for (const Case c : {Case{10, 60}, Case{-10, -30}}) {
        SCOPED_TRACE(c.limit);
        Body& b = *bar->getComponent<Body>();
        bar->setRotation({});  // hanging still
        b.setAngularVelocity({});
        step();
        b.setAngularVelocity({c.spin, 0, 3});  // the z spin is what the hinge must refuse
        float most = 0;
        for (int i = 0; i < 64; ++i) {
            step();
            const float a = turn({1, 0, 0});
            if (a * c.limit > most * c.limit) most = a;
            EXPECT_LT(pivotDrift(), 0.02f);
            // About z it stays put.
            EXPECT_LT(std::fabs(turn({0, 0, 1})), 3.0f) << i;
        }
        EXPECT_NEAR(most, c.limit, 6) << "swung to the stop and held there";
    }
}

TEST_F(JointTest, ConeTwistHoldsItsConeAndTwist) {
    auto& c = hang<ConeTwistJoint>();
    c.axis = {0, -1, 0};
    c.secondaryAxis = {0, 0, 1};
    c.setLimits(20, 40, 15);
    step();
    ASSERT_TRUE(c.inWorld());
    Body& b = *bar->getComponent<Body>();
    b.setAngularVelocity({8, 10, 8});
    float swing = 0, twist = 0;
    for (int i = 0; i < 96; ++i) {
        step();
        const Quat r = bar->rotation();
        swing = std::max(swing, angle(Vec3{0, -1, 0}, r * Vec3{0, -1, 0}));
        // Twist: the turn of the bar's forward about its own length.
        const Vec3 along = r * Vec3{0, -1, 0};
        const Vec3 fwd = projectOnPlane(r * Vec3{0, 0, 1}, along).normalized();
        const Vec3 ref =
            projectOnPlane(Quat::fromToRotation({0, -1, 0}, along) * Vec3{0, 0, 1}, along)
                .normalized();
        twist = std::max(twist, angle(ref, fwd));
        EXPECT_LT(pivotDrift(), 0.02f);
    }
    EXPECT_LT(swing, 40 + 5.0f);
    EXPECT_GT(swing, 15.0f) << "it did swing";
    EXPECT_LT(twist, 15 + 5.0f);
}

TEST_F(JointTest, KeepsItsZeroPoseWhenABodyIsRebuilt) {
    auto& h = hang<HingeJoint>();
    h.axis = {1, 0, 0};
    h.setLimits(-5, 5);
    step();
    // Turned far while kinematic (no joint holds two bodies the solver cannot move), then let go:
    // the limits still count from the first pose.
    Body& b = *bar->getComponent<Body>();
    b.setKinematic(true);
    step();
    EXPECT_FALSE(h.inWorld());
    bar->setRotation(Quat::euler(50, 0, 0));
    step();
    b.setKinematic(false);
    for (int i = 0; i < 128; ++i)
        step();
    EXPECT_TRUE(h.inWorld());
    EXPECT_LT(std::fabs(turn({1, 0, 0})), 8.0f);
}

TEST_F(JointTest, LeavesTheWorldWithEitherBody) {
    auto& h = hang<HingeJoint>();
    step();
    ASSERT_TRUE(h.inWorld());
    engine.destroy(*anchor);
    step(2);
    EXPECT_FALSE(h.inWorld()) << "the connected body is gone: nothing to hang from";
    // A joint without a body on its object says so once and stays out.
    LogCapture logs;
    SceneObject& loose = make("loose", {3, 3, 3});
    loose.addComponent<HingeJoint>();
    step(3);
    EXPECT_EQ(logs.count("needs a Body on its own object"), 1);
    // Going with its own body (and the bar falling free) leaves no constraint behind.
    engine.destroy(*bar);
    step(2);
    EXPECT_EQ(world->bodyCount(), 0);
}

}  // namespace
