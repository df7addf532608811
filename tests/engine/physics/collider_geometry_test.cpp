// Collider bounds and closest points come from the exact shapes (scaled, turned, offset), so
// sight tests can aim at a collider's parts.
#include <gtest/gtest.h>

#include "tests/engine/physics/physics_fixture.h"
#include "tests/support/vec_expect.h"

namespace grit::test {
namespace {

TEST_F(PhysicsTest, BoundsFollowScaleRotationAndCentreOfEachShape) {
    SceneObject& b = make("box", {1, 2, 3});
    b.setLocalScale({2, 1, 1});
    b.setLocalRotation(Quat::euler(0, 90, 0));
    box(b, {1, 2, 4}).setCenter({0, 1, 0});
    ColliderBounds bb = b.getComponent<BoxCollider>()->bounds();
    expectNear(bb.center, {1, 3, 3});
    expectNear(bb.extents, {2, 1, 1});  // the 4 m side turned onto x, the doubled 1 m onto z

    SceneObject& s = make("sphere", {0, 1, 0});
    s.setLocalScale({1, 3, 1});
    sphere(s, 0.5f);
    expectNear(s.getComponent<SphereCollider>()->bounds().extents, {1.5f, 1.5f, 1.5f});

    SceneObject& c = make("capsule", {0, 0, 5});
    auto& cap = c.addComponent<CapsuleCollider>();
    cap.setRadius(0.3f);
    cap.setHeight(1.8f);
    cap.setCenter({0, 0.9f, 0});
    ColliderBounds cb = cap.bounds();
    expectNear(cb.center, {0, 0.9f, 5});
    expectNear(cb.extents, {0.3f, 0.9f, 0.3f});
    expectNear(cb.max(), {0.3f, 1.8f, 5.3f});
}

TEST_F(PhysicsTest, ClosestPointIsOnTheSurfaceOrThePointItselfInside) {
    SceneObject& b = make("box", {0, 0, 0});
    b.setLocalRotation(Quat::euler(0, 45, 0));
    auto& bc = box(b, {2, 2, 2});
    expectNear(bc.closestPoint({0.2f, 0.1f, 0}), {0.2f, 0.1f, 0});  // inside
    // Straight out along the box's turned x axis: the face centre.
    Vec3 axis = b.rotation() * Vec3{1, 0, 0};
    expectNear(bc.closestPoint(axis * 5), axis);
    // Above a corner: the corner.
    expectNear(bc.closestPoint(b.rotation() * Vec3{3, 3, 3}), b.rotation() * Vec3{1, 1, 1});

    SceneObject& c = make("capsule", {10, 0, 0});
    auto& cap = c.addComponent<CapsuleCollider>();
    cap.setRadius(0.5f);
    cap.setHeight(2);
    expectNear(cap.closestPoint({13, 0.2f, 0}), {10.5f, 0.2f, 0});  // side of the cylinder
    expectNear(cap.closestPoint({10, 4, 0}), {10, 1, 0});           // top of the cap
    expectNear(cap.closestPoint({10, 0.3f, 0.1f}), {10, 0.3f, 0.1f});

    SceneObject& s = make("sphere", {0, 5, 0});
    auto& sc = sphere(s, 1);
    expectNear(sc.closestPoint({0, 5, -4}), {0, 5, -1});
}

}  // namespace
}  // namespace grit::test
