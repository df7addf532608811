// Cast-moved bodies: traced by a ray each step instead of simulated. Fast ones still meet thin
// walls and moving bodies where the step left them, moves made with moveTo are traced while set
// positions jump, triggers on the way and around the start are reported, and the layer matrix
// and queries treat them as bodies apart.
#include <algorithm>
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

using namespace grit;
using grit::test::PhysicsTest;

namespace {

constexpr float kRadius = 0.05f;

struct CastMotionTest : PhysicsTest {
    SceneObject* ball = nullptr;
    Body* ballBody = nullptr;

    /// A listening cast-moved ball at `at`, free of gravity unless asked.
    Body& shot(Vec3 at, Vec3 velocity, bool gravity = false) {
        ball = &make("ball", at);
        sphere(*ball, kRadius);
        ballBody = &body(*ball, 0.02f);
        ballBody->setCastMotion(true);
        ballBody->setUseGravity(gravity);
        ballBody->setVelocity(velocity);
        listen(*ball);
        return *ballBody;
    }
    /// A listening static slab whose face towards the origin is at z = `face`.
    SceneObject& wall(const char* name, float face, float thickness = 0.1f, bool trigger = false) {
        SceneObject& w = make(name, {0, 0, face + thickness / 2});
        box(w, {4, 4, thickness}, trigger);
        listen(w);
        return w;
    }
    int count(const std::string& e) const {
        return static_cast<int>(std::count(events.begin(), events.end(), e));
    }
};

TEST_F(CastMotionTest, AFastBodyStopsOnAThinWallReportsItOnceAndThenGoesThrough) {
    wall("wall", 4.95f);
    shot({0, 0, 0}, {0, 0, 200});  // 3.125 m a step, thirty times the wall's thickness
    step();
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(ball->position().z, 3.125f, 1e-4f);
    step();
    EXPECT_EQ(count("ball:hit:wall"), 1);
    EXPECT_EQ(count("wall:hit:ball"), 1);
    EXPECT_NEAR(ball->position().z, 4.95f - kRadius, 1e-4f) << "stopped touching the face";
    const auto& hits = ball->getComponent<test::ContactLog>()->collisions;
    ASSERT_EQ(hits.size(), 1u);
    ASSERT_EQ(hits[0].contacts.size(), 1u);
    EXPECT_NEAR(hits[0].contacts[0].point.z, 4.95f, 1e-4f);
    EXPECT_NEAR(hits[0].contacts[0].normal.z, -1, 1e-4f) << "from the wall towards the ball";
    EXPECT_NEAR(hits[0].relativeVelocity.z, 200, 1e-2f);
    EXPECT_NEAR(ballBody->velocity().z, 200, 1e-2f) << "it keeps its speed";
    events.clear();
    step();
    EXPECT_EQ(count("ball:touch:wall"), 1) << "touched while going through";
    EXPECT_EQ(count("ball:hit:wall"), 0);
    EXPECT_GT(ball->position().z, 5.05f);
    events.clear();
    step(3);
    EXPECT_TRUE(events.empty());
}

TEST_F(CastMotionTest, MovesByMoveToAreTracedSetPositionsJump) {
    struct Case {
        const char* what;
        bool traced;
    };
    for (const Case c : {Case{"moveTo", true}, Case{"setPosition", false}}) {
        SCOPED_TRACE(c.what);
        SceneObject& w = wall("wall", 2);
        Body& b = shot({0, 0, 0}, {});
        step();
        events.clear();
        if (c.traced)
            b.moveTo({0, 0, 6});
        else
            ball->setPosition({0, 0, 6});
        step();
        EXPECT_EQ(count("ball:hit:wall"), c.traced ? 1 : 0);
        EXPECT_NEAR(ball->position().z, c.traced ? 2 - kRadius : 6, 1e-4f);
        engine.destroy(w);
        engine.destroy(*ball);
        step();
        events.clear();
    }
}

TEST_F(CastMotionTest, TriggersOnTheWayAndAroundTheStartAreReported) {
    wall("gate", 1, 0.2f, true);  // crossed within one step
    SceneObject& room = make("room", {0, 0, 6});
    box(room, {2, 2, 4}, true);  // the ball starts its third step inside it
    listen(room);
    shot({0, 0, 0}, {0, 0, 192});  // 3 m a step
    step();
    EXPECT_EQ(count("gate:enter:ball"), 1);
    EXPECT_EQ(count("ball:enter:gate"), 1);
    EXPECT_EQ(count("room:enter:ball"), 0);
    events.clear();
    step();  // 3 -> 6, into the room
    EXPECT_EQ(count("gate:exit:ball"), 1);
    EXPECT_EQ(count("room:enter:ball"), 1);
    events.clear();
    step();  // 6 -> 9, from inside out of it
    EXPECT_EQ(count("room:stay:ball"), 1);
    events.clear();
    step();
    EXPECT_EQ(count("room:exit:ball"), 1);
    EXPECT_NEAR(ball->position().z, 12, 1e-3f) << "triggers never stop it";
}

TEST_F(CastMotionTest, ItMeetsSimulatedBodiesWhereTheStepLeftThem) {
    // Before the step the crate is clear of the path; the step brings it across.
    SceneObject& crate = make("crate", {-0.6f, 0, 2});
    box(crate, {1, 1, 1});
    Body& cb = body(crate, 50);
    cb.setUseGravity(false);
    listen(crate);
    step();
    cb.setVelocity({0.6f * 64, 0, 0});
    shot({0, 0, 0}, {0, 0, 192});
    step();
    EXPECT_NEAR(crate.position().x, 0, 1e-3f);
    EXPECT_EQ(count("ball:hit:crate"), 1);
    EXPECT_EQ(count("crate:hit:ball"), 1);
    EXPECT_NEAR(ball->position().z, 1.5f - kRadius, 1e-3f);
}

TEST_F(CastMotionTest, StartingInsideASolidIsAContactAtOnceThatDoesNotHoldItBack) {
    SceneObject& block = make("block", {0, 0, 0});
    box(block, {2, 2, 4});
    listen(block);
    shot({0, 0, 0}, {0, 0, 64});
    step();
    EXPECT_EQ(count("ball:hit:block"), 1);
    EXPECT_NEAR(ball->position().z, 1, 1e-4f) << "on its way out, not stopped";
    step(3);  // 1 -> 2 -> 3 -> 4: it leaves the block in the third of these steps
    EXPECT_EQ(count("ball:hit:block"), 1) << "one contact all the way out";
    EXPECT_EQ(count("ball:touch:block"), 2);
    EXPECT_NEAR(ball->position().z, 4, 1e-4f);
}

TEST_F(CastMotionTest, ANonFiniteTransformIsWarnedOnceAndLeftAlone) {
    LogCapture log;
    wall("wall", 1.5f);
    shot({0, 0, 0}, {0, 0, 64});
    step();
    ball->setPosition({std::nanf(""), 0, 0});
    step(3);
    EXPECT_EQ(log.count("non-finite transform"), 1);
    EXPECT_TRUE(events.empty());
    ball->setPosition({0, 0, 0.6f});
    step();
    EXPECT_EQ(count("ball:hit:wall"), 1) << "moves again once its transform is sound";
}

TEST_F(CastMotionTest, GravityDragAndTheLayerMatrixApply) {
    PhysicsSettings s = world->settings();
    s.setCollides(3, 4, false);
    world->setSettings(s);
    floor(0);
    SceneObject& ghost = wall("ghost", 0.5f);
    ghost.setLayer(4);
    shot({0, 1, 0}, {0, 0, 32}, true);
    ball->setLayer(3);
    ballBody->setDrag(2);
    step();
    // Velocity first feels drag and gravity, then carries the ball for the step.
    const float dt = static_cast<float>(test::kDt);
    const float vz = 32 * (1 - dt * 2);
    EXPECT_NEAR(ballBody->velocity().y, -9.81f * dt, 1e-4f);
    EXPECT_NEAR(ball->position().z, vz * dt, 1e-4f);
    EXPECT_EQ(count("ball:hit:ghost"), 0) << "layers 3 and 4 do not collide";
    for (int i = 0; i < 64 && count("ball:hit:floor") == 0; ++i)
        step();
    EXPECT_EQ(count("ball:hit:floor"), 1);
    EXPECT_NEAR(ball->position().y, kRadius, 1e-4f) << "lands on the floor's top";
}

TEST_F(CastMotionTest, QueriesAndSimulatedBodiesDoNotMeetIt) {
    shot({0, 0, 0}, {});
    floor(-2);
    SceneObject& crate = make("crate", {0, 1, 0});
    box(crate, {0.5f, 0.5f, 0.5f});
    body(crate);
    step();
    EXPECT_FALSE(world->raycast({0, 0, -3}, {0, 0, 1}, 10)) << "queries do not see it";
    step(64);
    EXPECT_EQ(count("ball:hit:crate"), 0) << "the falling crate passes through it";
    EXPECT_LT(crate.position().y, -1);
    EXPECT_EQ(world->bodyCount(), 2);
}

}  // namespace
