/*
 * Checks rays, sphere casts, linecasts and overlaps against small scenes whose distances can be
 * worked out by hand. No test here steps the world: a query must see colliders, layers and
 * transforms as they stand when it is called. Many tests reuse one `hit` for several queries, so a
 * later check also shows that the earlier result was replaced. Buffers are plain arrays whose
 * length limits how many results come back.
 */
#include "tests/engine/physics/physics_fixture.h"

using namespace grit;
using grit::test::PhysicsTest;

namespace {

struct QueryTest : PhysicsTest {};

TEST_F(QueryTest, RayTakesTheNearestAndBreaksTiesByObjectId) {
    // Created far-first, so creation order disagrees with distance.
    SceneObject& far = make("far", {0, 0, 10});
    box(far, {1, 1, 1});
    SceneObject& tieB = make("tieB", {0.25f, 0, 5});
    SceneObject& tieA = make("tieA", {-0.25f, 0, 5});
    // The two boxes meet at x = 0, exactly where the ray runs, and both front faces lie at 5 - 0.5
    // = 4.5, so distance cannot decide between them.
    box(tieB, {0.5f, 1, 1});
    box(tieA, {0.5f, 1, 1});
    // The tie check below means something only if tieB, made first, really has the lower id.
    ASSERT_LT(tieB.id(), tieA.id());

    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.object.get(), &tieB) << "equal distances go to the lower object id";
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);

    RaycastHit all[8];
    int n = world->raycastAll({0, 0, 0}, {0, 0, 1}, 100, all);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(all[0].object.get(), &tieB);
    EXPECT_EQ(all[1].object.get(), &tieA);
    EXPECT_EQ(all[2].object.get(), &far);

    // Three colliders lie on the ray but there is room for two: the nearest are kept in order and
    // `far` is the one dropped.
    RaycastHit two[2];
    EXPECT_EQ(world->raycastAll({0, 0, 0}, {0, 0, 1}, 100, two), 2)
        << "the caller's buffer caps it";
    EXPECT_EQ(two[1].object.get(), &tieA);
}

TEST_F(QueryTest, ColliderContainingTheOriginIsSkipped) {
    SceneObject& room = make("room", {0, 0, 0});
    // Spans -2 to 2 on each axis, so a ray from the origin starts inside it and must go on to the
    // wall's face at 5.5.
    box(room, {4, 4, 4});
    SceneObject& wall = make("wall", {0, 0, 6});
    box(wall, {4, 4, 1});
    RaycastHit hit;
    ASSERT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.object.get(), &wall);
    ASSERT_TRUE(world->raycast({0, 0, -5}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.object.get(), &room) << "from outside the room is hit";

    SceneObject& ball = make("ball", {0, 0, 3});
    sphere(ball, 0.5f);
    // The ball reaches from z = 2.5 to 3.5 and so overlaps the cast sphere at its start. Moving
    // towards -z, the sphere's leading edge goes from 2.3 to the room's face at 2, which gives the
    // 0.3 checked below.
    ASSERT_TRUE(world->sphereCast({0, 0, 2.8f}, 0.5f, {0, 0, -1}, 1.0f, hit));
    EXPECT_EQ(hit.object.get(), &room) << "the ball it starts in is skipped, the room is hit";
    EXPECT_NEAR(hit.distance, 0.3f, 1e-2f);
    // The mask clears bit 0 and sets it again, so it lets all layers through; the ball is passed
    // over because of the overlap alone.
    ASSERT_TRUE(world->sphereCast({0, 0, 2.8f}, 0.2f, {0, 0, 1}, 10, hit, ~(1u << 0) | 1u));
    EXPECT_EQ(hit.object.get(), &wall) << "the ball overlaps the start and is skipped";
    EXPECT_NEAR(hit.distance, 5.5f - 2.8f - 0.2f, 1e-2f);
}

TEST_F(QueryTest, TriggersAreSkippedUnlessAsked) {
    SceneObject& zone = make("zone", {0, 0, 3});
    box(zone, {1, 1, 1}, true);
    SceneObject& wall = make("wall", {0, 0, 6});
    box(wall, {1, 1, 1});
    RaycastHit hit;
    // The zone's face at 2.5 is nearer than the wall's at 5.5, so getting the wall proves the
    // trigger was passed over rather than merely out of reach.
    ASSERT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.object.get(), &wall);
    ASSERT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, hit, kAllLayers, QueryTriggers::Collide));
    EXPECT_EQ(hit.object.get(), &zone);
    Ref<Collider> found[4];
    EXPECT_EQ(world->overlapSphere({0, 0, 3}, 0.2f, found), 0);
    EXPECT_EQ(world->overlapSphere({0, 0, 3}, 0.2f, found, kAllLayers, QueryTriggers::Collide), 1);

    // Settings are read, changed and handed back whole; the raycast after this names no trigger
    // mode and so picks up the new default.
    PhysicsSettings s = world->settings();
    s.queriesHitTriggers = true;
    world->setSettings(s);
    ASSERT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, hit));
    EXPECT_EQ(hit.object.get(), &zone) << "the world default applies when a query does not say";
}

TEST_F(QueryTest, LayerMaskSelectsTheCollidersObjectLayer) {
    SceneObject& near = make("near", {0, 0, 3});
    near.setLayer(8);
    box(near, {1, 1, 1});
    SceneObject& far = make("far", {0, 0, 6});
    box(far, {1, 1, 1});
    RaycastHit hit;
    // Clearing bit 8 removes `near`, whose face at 2.5 would otherwise win, and leaves `far` at
    // 5.5.
    ASSERT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, hit, ~(1u << 8)));
    EXPECT_EQ(hit.object.get(), &far);
    // Mask 0 matches no layer. `hit` still holds `far` from the query above, so the next two
    // checks fail if a miss leaves the old result in place.
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, hit, 0));
    EXPECT_EQ(hit.object.get(), nullptr);
    EXPECT_EQ(hit.point, Vec3{}) << "a miss leaves a zeroed hit";

    far.setLayer(8);  // moving layers is seen by the next query
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, 100, hit, ~(1u << 8)));
}

TEST_F(QueryTest, OverlapsFillTheBufferInObjectOrder) {
    SceneObject& c = make("c", {1, 0, 0});
    SceneObject& a = make("a", {-1, 0, 0});
    SceneObject& b = make("b", {0, 1, 0});
    sphere(c, 0.5f);
    box(a, {1, 1, 1});
    auto& cap = b.addComponent<CapsuleCollider>();
    cap.setRadius(0.3f);
    SceneObject& outside = make("outside", {0, 5, 0});
    box(outside, {1, 1, 1});

    Ref<Collider> found[8];
    // The expected order c, a, b is the order of creation, neither that of the names nor that of
    // the declarations' positions in space. `outside` begins at y = 4.5, well beyond the sphere's
    // radius of 1.
    ASSERT_EQ(world->overlapSphere({0, 0, 0}, 1.0f, found), 3);
    EXPECT_EQ(&found[0]->object(), &c);
    EXPECT_EQ(&found[1]->object(), &a);
    EXPECT_EQ(&found[2]->object(), &b);
    Ref<Collider> one[1];
    EXPECT_EQ(world->overlapSphere({0, 0, 0}, 1.0f, one), 1);

    // The second argument holds half extents. `outside` covers y from 4.5 to 5.5, so this small
    // box lies within it, while the next one, centred at 3, ends at 3.2.
    EXPECT_TRUE(world->checkBox({0, 5, 0}, {0.2f, 0.2f, 0.2f}, Quat::identity()));
    EXPECT_FALSE(world->checkBox({0, 3, 0}, {0.2f, 0.2f, 0.2f}, Quat::identity()));
    // A thin upright box reaches the collider above; turned on its side it does not.
    EXPECT_TRUE(world->checkBox({0, 3.6f, 0}, {0.05f, 1.0f, 0.05f}, Quat::identity()));
    // Upright, the box reached 3.6 + 1.0 = 4.6, just past the collider's underside at 4.5. A
    // quarter turn about z lays the long side along x, and the top is then only 3.65.
    EXPECT_FALSE(world->checkBox({0, 3.6f, 0}, {0.05f, 1.0f, 0.05f}, Quat::euler(0, 0, 90)));
}

TEST_F(QueryTest, LinecastAndMeshFaces) {
    SceneObject& ground = make("ground", {0, 0, 0});
    auto& mesh = ground.addComponent<MeshCollider>();
    // Both triangles are wound so that the cross product of their first two edges points to +y.
    // Reversing the index order would turn the face down and swap the results of the first two
    // linecasts.
    mesh.setMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(world->linecast({1, 2, 1}, {1, -2, 1}, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
    EXPECT_NEAR(hit.distance, 2, 1e-4f);
    EXPECT_FALSE(world->linecast({1, -2, 1}, {1, 2, 1}, hit)) << "back faces are not hit";
    EXPECT_FALSE(world->linecast({1, 2, 1}, {1, 0.5f, 1}, hit)) << "the segment ends short";

    ground.setPosition({0, 1, 0});  // static colliders follow their transform at once
    ASSERT_TRUE(world->linecast({1, 2, 1}, {1, -2, 1}, hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
}

TEST_F(QueryTest, CompoundChildIsReportedWithItsBody) {
    SceneObject& car = make("car", {0, 0, 0});
    Body& b = body(car, 10);
    b.setUseGravity(false);
    SceneObject& bumper = make("bumper", {0, 0, 2}, &car);
    box(bumper, {2, 0.5f, 0.5f});
    SceneObject& roof = make("roof", {0, 1, 0}, &car);
    box(roof, {1, 0.2f, 1});
    RaycastHit hit;
    // The car has no collider of its own: the hit names the child that owns the shape and the body
    // found on its parent. The bumper's near face is at 2 + 0.25 = 2.25, and 10 - 2.25 gives 7.75.
    ASSERT_TRUE(world->raycast({0, 0, 10}, {0, 0, -1}, 100, hit));
    EXPECT_EQ(hit.object.get(), &bumper);
    EXPECT_EQ(hit.body.get(), &b);
    EXPECT_NEAR(hit.distance, 7.75f, 1e-3f);
    ASSERT_TRUE(world->raycast({0, 5, 0}, {0, -1, 0}, 100, hit));
    EXPECT_EQ(hit.object.get(), &roof);
    // Two child colliders make up one body; neither child counts as a body itself.
    EXPECT_EQ(world->bodyCount(), 1);
    EXPECT_EQ(world->colliderCount(), 2);
}

TEST_F(QueryTest, BadQueriesReturnNothing) {
    SceneObject& wall = make("wall", {0, 0, 3});
    box(wall, {1, 1, 1});
    RaycastHit hit;
    const float nan = std::nanf("");
    EXPECT_FALSE(world->raycast({nan, 0, 0}, {0, 0, 1}, 10, hit));
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 0}, 10, hit));
    EXPECT_FALSE(world->raycast({0, 0, 0}, {0, 0, 1}, -1, hit));
    // An infinite length is a valid way to ask for an unbounded ray, unlike the NaN origin, zero
    // direction and negative length refused above.
    EXPECT_TRUE(world->raycast({0, 0, 0}, {0, 0, 1}, INFINITY, hit));
    Ref<Collider> found[2];
    // Both overlaps are centred in the wall, so an empty result can only come from the bad radius
    // or extents.
    EXPECT_EQ(world->overlapSphere({0, 0, 3}, -1, found), 0);
    EXPECT_EQ(world->overlapBox({0, 0, 3}, {nan, 1, 1}, Quat::identity(), found), 0);
}

}  // namespace
