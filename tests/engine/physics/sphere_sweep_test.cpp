// Sphere casts meet boxes in closed form: on faces, edges and corners of plain, rotated and thin
// boxes they find what Bullet's own iterated sweep finds on the same world.
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/math/math.h"
#include "engine/physics/physics_internal.h"
#include "tests/engine/physics/physics_fixture.h"

using namespace grit;
using grit::test::PhysicsTest;

namespace {

// Lets each cast be answered twice over one world: once by the engine's closed form and once by
// Bullet directly, in the same RaycastHit layout so the two can be compared field by field.
struct SphereSweepTest : PhysicsTest {
    /// Bullet's own answer for the same cast over the same world.
    bool bulletCast(Vec3 from, float radius, Vec3 dir, float length, RaycastHit& hit) {
        btSphereShape ball(radius);
        const btVector3 a = physics_detail::bt(from);
        // The direction need not be a unit vector. The slanting case's {0.1, -0.6, -0.5} is about
        // 0.79 long, and normalizing it keeps the path at the full 3 units.
        const btVector3 b = physics_detail::bt(from + dir.normalized() * length);
        btCollisionWorld::ClosestConvexResultCallback cb(a, b);
        physics_detail::bulletWorld(*world).convexSweepTest(
            &ball, btTransform(btQuaternion::getIdentity(), a),
            btTransform(btQuaternion::getIdentity(), b), cb, 0);
        // A fraction of zero means the ball already touches something at its start. That counts as
        // no hit here, the same rule the second test expects of sphereCast.
        if (!cb.hasHit() || cb.m_closestHitFraction <= 0) return false;
        hit.point = physics_detail::vec(cb.m_hitPointWorld);
        hit.normal = physics_detail::vec(cb.m_hitNormalWorld).normalized();
        // The fraction covers the path from a to b. A ball of radius 0.1 dropped from y = 1.2 onto
        // the tread's top at 0.2 stops with its centre at 0.3, so it travels 0.9 of 2 units:
        // fraction 0.45, distance 0.9.
        hit.distance = cb.m_closestHitFraction * length;
        return true;
    }
};

TEST_F(SphereSweepTest, BoxesAreMetWhereBulletsSweepMeetsThem) {
    SceneObject& tread = make("tread", {0, 0.1f, 0});
    box(tread, {2, 0.2f, 0.6f});
    SceneObject& turned = make("turned", {4, 0.5f, 0});
    turned.setRotation(Quat::euler(20, 35, 10));
    box(turned, {1, 1, 1});
    SceneObject& plank = make("plank", {-4, 0.02f, 0});
    box(plank, {1.5f, 0.04f, 0.3f});  // thinner than two margins
    step(1);

    struct Case {
        const char* what;
        Vec3 from;
        float radius;
        Vec3 dir;
        float length;
    };
    // The tread spans x -1 to 1, y 0 to 0.2 and z -0.3 to 0.3. At z = 0.36 the ball's centre is
    // past the front face by 0.06, less than its radius, so the edge is still met. The "short"
    // cast moves 0.5 where contact needs 0.9, so both solvers must miss.
    const Case cases[] = {
        {"down onto a tread", {0.3f, 1.2f, 0.1f}, 0.1f, {0, -1, 0}, 2},
        {"down past the tread's front edge", {0.3f, 1.2f, 0.36f}, 0.1f, {0, -1, 0}, 2},
        {"down onto the edge's rounding", {0.3f, 1.2f, 0.33f}, 0.1f, {0, -1, 0}, 2},
        {"down onto a corner", {1.03f, 1.2f, 0.33f}, 0.1f, {0, -1, 0}, 2},
        {"level into the riser", {0.2f, 0.1f, 2}, 0.2f, {0, 0, -1}, 5},
        {"slanting across an edge", {-0.5f, 1, 1}, 0.15f, {0.1f, -0.6f, -0.5f}, 3},
        {"onto the turned box", {4.2f, 2.5f, 0.1f}, 0.1f, {0, -1, 0}, 3},
        {"at the turned box's corner", {3.2f, 2.2f, -0.6f}, 0.25f, {0.3f, -0.7f, 0.2f}, 3},
        {"onto the plank", {-4.4f, 1, 0.05f}, 0.1f, {0, -1, 0}, 2},
        {"short of the tread", {0.3f, 1.2f, 0.1f}, 0.1f, {0, -1, 0}, 0.5f},
        {"beside everything", {2, 1, 3}, 0.1f, {0, -1, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit ours, theirs;
        const bool hit = world->sphereCast(c.from, c.radius, c.dir, c.length, ours, kAllLayers, {},
                                           SweepSolver::ClosedForm);
        // Stops at the first disagreement, because the fields of a RaycastHit mean nothing when
        // only one side has filled it. When both miss, there is nothing more to compare.
        ASSERT_EQ(hit, bulletCast(c.from, c.radius, c.dir, c.length, theirs));
        if (!hit) continue;
        EXPECT_LT(distance(ours.point, theirs.point), 2e-3f);
        EXPECT_LT(grit::angle(ours.normal, theirs.normal), 1.0f);
        EXPECT_NEAR(ours.distance, theirs.distance, 2e-3f);
    }
}

// The floor's top lies at y = 0, so the ball's height alone decides between overlap, touch and
// gap.
TEST_F(SphereSweepTest, ABallThatStartsOnABoxDoesNotHitIt) {
    SceneObject& floor = make("floor", {0, -0.5f, 0});
    box(floor, {10, 1, 10});
    step(1);
    RaycastHit hit;
    auto cast = [&](float y) {
        return world->sphereCast({0, y, 0}, 0.1f, {0, -1, 0}, 2, hit, kAllLayers, {},
                                 SweepSolver::ClosedForm);
    };
    // With radius 0.1 these are an overlap, an exact touch and a centre inside the box. A start at
    // 0.11 leaves a gap of 0.01, which is enough for a hit.
    for (float y : {0.05f, 0.1f, -0.3f})
        EXPECT_FALSE(cast(y)) << y;
    EXPECT_TRUE(cast(0.11f));
}

}  // namespace
