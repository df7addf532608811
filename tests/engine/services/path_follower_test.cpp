// The path follower: a walk from point to point that faces its way and ends at the last point
// (or starts again), points in the parent's space, a pause that resumes where it stopped, and
// the same walk over a navmesh through the character's navigation agent.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics_world.h"
#include "engine/services/path_follower.h"
#include "tests/support/manual_clock.h"

namespace grit {
namespace {

float flat(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

class PathScene : public ::testing::Test {
  protected:
    void SetUp() override {
        installPhysics(engine);
        nav = &installNav(engine);
        NavBakeInput in;
        in.addQuad({0, 0, 0}, {40, 40}, Quat::identity(), NavArea::Walkable);
        ASSERT_TRUE(nav->build(in));
    }
    PathFollower& walker(Vec3 at, bool withAgent, SceneObject* parent = nullptr) {
        SceneObject& o = engine.createObject("Walker", parent);
        o.setPosition(at);
        if (withAgent) o.addComponent<NavAgent>().updateRotation = false;
        PathFollower& f = o.addComponent<PathFollower>();
        f.speed = 2;
        return f;
    }
    void seconds(double s) { test::stepSeconds(engine, s); }

    Engine engine;
    NavWorld* nav = nullptr;
};

TEST_F(PathScene, WalksThePointsInOrderFacingItsWayAndStopsAtTheLast) {
    for (bool withAgent : {false, true}) {
        SCOPED_TRACE(withAgent ? "over the navmesh" : "straight");
        PathFollower& f = walker({0, 0, 0}, withAgent);
        f.points = {{0, 0, 4}, {4, 0, 4}, {4, 0, 0}};
        test::stepFrames(engine, 2);
        EXPECT_EQ(f.currentPoint(), 0u);
        seconds(1);
        EXPECT_GT(f.object().forward().z, 0.9f);  // heading for the first point
        seconds(2);
        EXPECT_EQ(f.currentPoint(), 1u);
        EXPECT_GT(f.object().forward().x, 0.9f);
        seconds(5);
        EXPECT_TRUE(f.finished());
        const Vec3 end = f.object().position();
        EXPECT_LT(flat(end, {4, 0, 0}), 0.5f);
        seconds(2);
        EXPECT_LT(flat(f.object().position(), end), 0.05f);  // it stays there
        engine.destroy(f.object());
        test::stepFrames(engine, 1);
    }
}

TEST_F(PathScene, LoopsInTheParentsSpaceAndResumesWhereItWasSwitchedOff) {
    SceneObject& group = engine.createObject("Level");
    group.setPosition({-10, 0, -10});
    PathFollower& f = walker({-10, 0, -10}, false, &group);
    f.inParentSpace = true;
    f.loop = true;
    f.points = {{0, 0, 3}, {0, 0, 0}};
    test::stepFrames(engine, 2);
    seconds(1.7);
    EXPECT_EQ(f.currentPoint(), 1u);  // the first point, (-10, -7) in the world, reached
    f.setEnabled(false);
    const Vec3 stopped = f.object().position();
    seconds(2);
    EXPECT_EQ(f.object().position(), stopped);
    f.setEnabled(true);
    seconds(1);
    EXPECT_EQ(f.currentPoint(), 0u);  // back at the start and round again
    EXPECT_FALSE(f.finished());
    EXPECT_LT(flat(f.object().position(), {-10, 0, -10}), 1.2f);
}

}  // namespace
}  // namespace grit
