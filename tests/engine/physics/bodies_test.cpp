/*
 * Checks rigid bodies end to end: build a few objects, advance the simulation by fixed steps, then
 * compare poses, velocities, raycast hits and logged contact events with worked values. The
 * PhysicsTest base supplies the scene helpers, the stepping, the world and the event list. Some
 * checks query right after an edit, without a step, because transform and shape changes must reach
 * raycasts at once. Others need many steps for bodies to fall, settle or sleep, so the step counts
 * are part of what is expected.
 */
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

using namespace grit;
using grit::test::ContactLog;
using grit::test::kDt;
using grit::test::PhysicsTest;

namespace {

struct BodyTest : PhysicsTest {
    // Gives a unit box that gravity leaves alone, so a velocity change comes from the push or drag
    // under test. The default mass of 2 makes impulse and velocity change give different results.
    Body& floating(const std::string& name, Vec3 pos, float mass = 2) {
        SceneObject& o = make(name, pos);
        Body& b = body(o, mass);
        b.setUseGravity(false);
        box(o, {1, 1, 1});
        return b;
    }
};

TEST_F(BodyTest, DragScalesVelocityEachStep) {
    Body& b = floating("b", {0, 0, 0});
    b.setDrag(4);
    b.setAngularDrag(8);
    b.setVelocity({10, 0, 0});
    b.setAngularVelocity({0, 2, 0});
    step();
    // Drag multiplies velocity by 1 - dt * drag once per step, so two steps give the square of the
    // factor.
    const float f = static_cast<float>(1 - kDt * 4);
    EXPECT_NEAR(b.velocity().x, 10 * f, 1e-4f);
    EXPECT_NEAR(b.angularVelocity().y, 2 * static_cast<float>(1 - kDt * 8), 1e-4f);
    step();
    EXPECT_NEAR(b.velocity().x, 10 * f * f, 1e-4f);
    b.setDrag(1000);  // dt·drag > 1 stops the body instead of reversing it
    step();
    EXPECT_EQ(b.velocity().x, 0);
}

TEST_F(BodyTest, ForceModes) {
    struct Case {
        ForceMode mode;
        float expected;  // Δv for a push of 4 on a 2 kg body
    };
    // For a push of 4 on 2 kg, an impulse gives 4 / 2 = 2 and a velocity change gives 4 whatever
    // the mass. Force and acceleration act over one step, hence kDt, and of those two only force
    // is divided by the mass.
    const Case cases[] = {{ForceMode::Impulse, 2},
                          {ForceMode::VelocityChange, 4},
                          {ForceMode::Force, static_cast<float>(2 * kDt)},
                          {ForceMode::Acceleration, static_cast<float>(4 * kDt)}};
    float x = 0;
    for (const Case& c : cases) {
        // Spaced 10 m apart, since the bodies of earlier cases stay in the world and must not
        // touch.
        Body& b = floating("b", {x += 10, 0, 0});
        step();
        b.addForce({4, 0, 0}, c.mode);
        step();
        EXPECT_NEAR(b.velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
    }
    // Off-centre pushes also turn the body.
    Body& spun = floating("spun", {0, 50, 0});
    step();
    spun.addForceAtPosition({0, 0, 1}, spun.object().position() + Vec3{1, 0, 0},
                            ForceMode::Impulse);
    // Read without a step: an impulse changes the velocity at once. The lever (1, 0, 0) crossed
    // with the push (0, 0, 1) gives (0, -1, 0), hence the negative spin about y.
    EXPECT_NEAR(spun.velocity().z, 0.5f, 1e-4f);
    EXPECT_LT(spun.angularVelocity().y, -0.1f) << "+z pushed at +x turns about −y";
}

TEST_F(BodyTest, DynamicBodiesWriteTheirPoseAndTeleportByTransform) {
    floor(0);
    SceneObject& o = make("crate", {0, 5, 0});
    Body& b = body(o, 1);
    box(o, {1, 1, 1});
    step(30);
    EXPECT_LT(o.position().y, 5);
    EXPECT_LT(b.velocity().y, -1);
    Vec3 v = b.velocity();
    o.setPosition({3, 10, 0});
    step();
    EXPECT_NEAR(o.position().x, 3, 1e-4f) << "moved there at once, no sweep through the floor";
    EXPECT_GT(o.position().y, 9.5f);
    EXPECT_LT(b.velocity().y, v.y) << "a teleport keeps the velocity";
    // Long enough to fall about 9.5 m, land and lie still until the body sleeps; the 1 m box then
    // rests with its centre at 0.5.
    step(400);
    EXPECT_NEAR(o.position().y, 0.5f, 0.02f);
    EXPECT_TRUE(b.isSleeping());
    o.setPosition({3, 3, 0});  // waking by teleport
    step(10);
    EXPECT_LT(o.position().y, 3);
}

TEST_F(BodyTest, KinematicBodyFollowsItsTransformAndPushes) {
    floor(0);
    SceneObject& pusher = make("pusher", {-2, 0.5f, 0});
    body(pusher, 1, true);
    box(pusher, {1, 1, 1});
    SceneObject& crate = make("crate", {0, 0.5f, 0});
    body(crate, 1);
    box(crate, {1, 1, 1});
    step(20);
    // 64 moves of 0.03 m take the pusher from -2 to -0.08, so its front face ends at 0.42. The
    // crate's near face started at -0.5, so the crate must give way by roughly 0.9 m; the check
    // asks for 0.3.
    for (int i = 0; i < 64; ++i) {
        pusher.setPosition(pusher.position() + Vec3{0.03f, 0, 0});
        step();
    }
    EXPECT_NEAR(pusher.position().x, -2 + 64 * 0.03f, 1e-4f) << "physics never moves it";
    EXPECT_GT(crate.position().x, 0.3f) << "the kinematic body pushed the crate";
    RaycastHit hit;
    pusher.setPosition({10, 0.5f, 0});
    ASSERT_TRUE(world->raycast({10, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.object.get(), &pusher) << "queries see the new transform at once";
}

TEST_F(BodyTest, PositionAndRotationFreezes) {
    floor(0);
    SceneObject& o = make("held", {0, 3, 0});
    Body& b = body(o, 1);
    box(o, {1, 1, 1});
    b.setFreezePosition(false, true, false);
    step(30);
    EXPECT_NEAR(o.position().y, 3, 1e-4f) << "y frozen against gravity";

    // Rotation freezes are about the body's own axes, wherever it points.
    Body& r = floating("turned", {10, 5, 0}, 1);
    // After the quarter turn the body's own z no longer lies along world z. A freeze on the world
    // axis would let the torque of 5 through, while the smaller torque about right() must still
    // spin the body.
    r.object().setRotation(Quat::euler(0, 90, 0));
    r.setFreezeRotation(false, false, true);
    step();
    Vec3 localZ = r.object().forward();
    r.addTorque(localZ * 5, ForceMode::VelocityChange);
    r.addTorque(r.object().right() * 1, ForceMode::VelocityChange);
    step(10);
    Vec3 w = r.angularVelocity();
    EXPECT_NEAR(dot(w, r.object().forward()), 0, 1e-4f) << "no spin about the frozen own z";
    EXPECT_GT(w.length(), 0.5f) << "free about the other axes";
}

TEST_F(BodyTest, ContinuousCollisionStopsAFastBodyOnAThinFloor) {
    // Each pass builds its own engine, so the two runs share no scene. At about 1/64 s a step the
    // ball covers nearly 0.8 m per step, more than the 0.1 m floor plus its own 0.2 m diameter, so
    // it can be above the floor in one step and below it in the next.
    for (bool continuous : {true, false}) {
        Engine e;
        e.time().fixedDeltaTime = static_cast<float>(kDt);
        installPhysics(e);
        SceneObject& f = e.createObject("floor");
        f.setPosition({0, -0.05f, 0});
        f.addComponent<BoxCollider>().setSize({20, 0.1f, 20});
        SceneObject& ball = e.createObject("ball");
        ball.setPosition({0, 3, 0});
        Body& b = ball.addComponent<Body>();
        b.setContinuousCollision(continuous);
        ball.addComponent<SphereCollider>().setRadius(0.1f);
        b.setVelocity({0, -50, 0});
        grit::test::stepFrames(e, 64);
        if (continuous)
            EXPECT_GT(ball.position().y, -0.05f)
                << "50 m/s with continuous collision: no tunnelling";
        else
            EXPECT_LT(ball.position().y, -1.0f) << "control: without it the ball passes through";
    }
}

TEST_F(BodyTest, CollisionReportsTheVelocityBeforeTheSolver) {
    floor(0);
    SceneObject& ball = make("ball", {0, 3.0f, 0});
    Body& b = body(ball, 1);
    sphere(ball, 0.25f);
    auto& log = listen(ball);
    // The floor needs its own listener for the floor:hit:ball entry counted below; the returned
    // log is not read.
    auto& floorLog = listen(*engine.findByName("floor"));
    (void)floorLog;
    b.setVelocity({0, -20, 0});
    // Without gravity the ball keeps its 20 m/s until it lands, so the closing speed can be
    // compared tightly. It crosses the 2.75 m gap in about 9 steps, which leaves some 30 of the 40
    // for repeated touch events after the single hit.
    b.setUseGravity(false);
    step(40);
    ASSERT_FALSE(log.collisions.empty());
    const Collision& c = log.collisions[0];
    EXPECT_NEAR(c.relativeVelocity.y, -20, 1e-3f) << "the closing speed before the bounce-stop";
    EXPECT_EQ(c.otherObject->name(), "floor");
    EXPECT_EQ(c.otherBody, nullptr);
    EXPECT_GT(b.velocity().y, -1) << "after the solver the ball has stopped";
    EXPECT_EQ(std::count(events.begin(), events.end(), "ball:hit:floor"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "floor:hit:ball"), 1)
        << "a static collider's object hears the collision too";
    EXPECT_GT(std::count(events.begin(), events.end(), "ball:touch:floor"), 5);
}

TEST_F(BodyTest, CollisionContactsAndCompoundDelivery) {
    listen(floor(0));
    SceneObject& cart = make("cart", {0, 1, 0});
    body(cart, 4);
    listen(cart);
    SceneObject& wheelA = make("left", {-0.5f, -0.5f, 0}, &cart);
    sphere(wheelA, 0.25f);
    listen(wheelA);
    // The right wheel has no listener of its own; its contact is observed through the floor's.
    SceneObject& wheelB = make("right", {0.5f, -0.5f, 0}, &cart);
    sphere(wheelB, 0.25f);
    step(60);
    auto has = [&](const std::string& e) {
        return std::find(events.begin(), events.end(), e) != events.end();
    };
    EXPECT_TRUE(has("left:hit:floor")) << "the child collider's object hears its own contact";
    EXPECT_TRUE(has("cart:hit:floor")) << "and so does the body's object";
    EXPECT_TRUE(has("floor:hit:left"));
    EXPECT_TRUE(has("floor:hit:right"));
    auto& log = *wheelA.getComponent<ContactLog>();
    ASSERT_FALSE(log.collisions.empty());
    EXPECT_EQ(log.collisions[0].collider, wheelA.getComponent<Collider>());
    // The wheels hang 0.5 below the cart and have radius 0.25, so it rests at 0.75.
    EXPECT_NEAR(cart.position().y, 0.75f, 0.03f);
}

TEST_F(BodyTest, MaterialsCombineAndBounce) {
    // When the two rules differ, the stronger one decides for both values: Average yields to
    // Minimum, Minimum to Multiply, Multiply to Maximum. So 0.2 and 0.6 give 0.4, 0.2, 0.12 and
    // 0.6 in turn.
    EXPECT_FLOAT_EQ(combineMaterialValue(0.2f, CombineRule::Average, 0.6f, CombineRule::Average),
                    0.4f);
    EXPECT_FLOAT_EQ(combineMaterialValue(0.2f, CombineRule::Minimum, 0.6f, CombineRule::Average),
                    0.2f);
    EXPECT_FLOAT_EQ(combineMaterialValue(0.2f, CombineRule::Minimum, 0.6f, CombineRule::Multiply),
                    0.12f);
    EXPECT_FLOAT_EQ(combineMaterialValue(0.2f, CombineRule::Maximum, 0.6f, CombineRule::Multiply),
                    0.6f);

    SceneObject& f = floor(0);
    PhysicsMaterial bouncy;
    bouncy.bounciness = 1;
    // Maximum outranks Multiply above, so the ball's bounciness of 1 is not averaged down by the
    // floor's material.
    bouncy.bounceCombine = CombineRule::Maximum;
    SceneObject& ball = make("ball", {0, 2, 0});
    Body& b = body(ball, 1);
    sphere(ball, 0.25f).setMaterial(bouncy);
    (void)f;
    float lowest = 10, highestAfter = 0;
    bool bounced = false;
    for (int i = 0; i < 200; ++i) {
        step();
        lowest = std::min(lowest, ball.position().y);
        if (b.velocity().y > 1) bounced = true;
        // Heights count only once an upward speed above 1 was seen; otherwise the starting height
        // of 2 would satisfy the check below by itself.
        if (bounced) highestAfter = std::max(highestAfter, ball.position().y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(highestAfter, 1.5f) << "an elastic bounce climbs back most of the way";
}

TEST_F(BodyTest, EnablingAndDisablingAddsAndRemoves) {
    SceneObject& wall = make("wall", {0, 0, 3});
    auto& c = box(wall, {1, 1, 1});
    RaycastHit hit;
    EXPECT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    c.setEnabled(false);
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    c.setEnabled(true);
    wall.setActive(false);
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    wall.setActive(true);
    EXPECT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    c.setSize({1, 1, 4});  // shape edits take effect at the next query
    ASSERT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    // The wall is centred at z = 3 and now 4 deep, so its near face is at 3 - 2 = 1.
    EXPECT_NEAR(hit.distance, 1, 1e-3f);
    engine.destroy(wall);
    step();
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, 10, hit));
    EXPECT_EQ(world->colliderCount(), 0);
}

TEST_F(BodyTest, RemovingTheBodyLeavesItsCollidersStatic) {
    SceneObject& o = make("o", {0, 5, 0});
    Body& b = body(o, 1);
    box(o, {1, 1, 1});
    step(10);
    float y = o.position().y;
    // Disabling the body stops the fall but leaves the box in the world: the ray still hits it,
    // with no body attached.
    b.setEnabled(false);
    step(10);
    EXPECT_EQ(o.position().y, y);
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 20, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.body.get(), nullptr);
    b.setEnabled(true);
    step(10);
    EXPECT_LT(o.position().y, y);
}

}  // namespace

namespace {

TEST_F(BodyTest, ChildCollidersFollowRelativeMovesAndReparenting) {
    SceneObject& car = make("car", {0, 0, 0});
    Body& b = body(car, 10);
    b.setUseGravity(false);
    box(car, {1, 1, 1});
    SceneObject& arm = make("arm", {0, 0, 2}, &car);
    // The arm has no body of its own, so its box joins the car's. This test never steps: moves and
    // parent changes must show up in the next raycast.
    box(arm, {0.5f, 0.5f, 0.5f});
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 5, 2}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.object.get(), &arm);
    arm.setLocalPosition({0, 0, 4});  // moved relative to its body
    EXPECT_FALSE(world->raycast({0, 5, 2}, {0, -1, 0}, 10, hit));
    ASSERT_TRUE(world->raycast({0, 5, 4}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.body.get(), &b);

    SceneObject& crate = make("crate", {5, 0, 0});
    box(crate, {1, 1, 1});
    ASSERT_TRUE(world->raycast({5, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.body.get(), nullptr);
    crate.setParent(&car);  // joins the body
    ASSERT_TRUE(world->raycast({5, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.body.get(), &b);
    crate.setParent(nullptr);
    ASSERT_TRUE(world->raycast({5, 5, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.body.get(), nullptr) << "and leaves it again";
}

}  // namespace

namespace {

TEST_F(BodyTest, NestedBodiesEachKeepTheirOwnPose) {
    // A chain like a ragdoll's, its child made before it was put under its parent: the parent
    // sliding sideways must not drag the falling child along.
    SceneObject& child = make("forearm", {0, 6, 0});
    body(child, 1);
    box(child, {0.4f, 0.4f, 0.4f});
    SceneObject& parent = make("upperarm", {0, 0, 0});
    Body& p = body(parent, 1);
    p.setUseGravity(false);
    box(parent, {0.4f, 0.4f, 0.4f});
    step();
    child.setParent(&parent);
    p.setVelocity({1, 0, 0});
    // 64 steps make about one second, so 1 m/s carries the parent 1 m. A child following the
    // hierarchy would end near x = 1 as well.
    step(64);
    EXPECT_NEAR(parent.position().x, 1, 0.02f);
    EXPECT_NEAR(child.position().x, 0, 1e-3f) << "the child body keeps its own pose";
    EXPECT_LT(child.position().y, 5);
}

}  // namespace

namespace {

TEST_F(BodyTest, GravityToggles) {
    SceneObject& o = make("o", {0, 10, 0});
    Body& b = body(o, 1);
    box(o, {1, 1, 1});
    step(10);
    EXPECT_LT(b.velocity().y, -1);
    b.setUseGravity(false);
    b.setVelocity({});
    step(10);
    EXPECT_EQ(b.velocity().y, 0);
    b.setUseGravity(true);
    step(1);
    // One step from rest gives -9.81 * kDt, so gravity must resume at its normal rate after the
    // toggles.
    EXPECT_NEAR(b.velocity().y, static_cast<float>(-9.81 * grit::test::kDt), 1e-4f);
}

}  // namespace
