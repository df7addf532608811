/*
 * Runs path, sampling, wall-distance, surface-move, random-point and debug-line queries against a
 * baked test yard and compares the results with its known geometry. One mesh is baked for the
 * suite and shared, so the tests rely on queries leaving it fit for the next one; the test of bad
 * path ends bakes its own copies instead. Expected positions allow for the mesh stopping about an
 * agent radius short of walls, plus some rounding to cells.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/nav/nav_mesh.h"
#include "tests/engine/nav/nav_fixture.h"

using namespace grit;

namespace {

using test::flat;
using test::kNaN;

class NavQuery : public ::testing::Test {
  protected:
    // The suite owns the mesh through a raw static pointer: release() takes it from the unique_ptr
    // and TearDownTestSuite deletes it, so a test must not free it.
    static void SetUpTestSuite() { mesh_ = test::bakeYard().release(); }
    static void TearDownTestSuite() {
        delete mesh_;
        mesh_ = nullptr;
    }
    NavMesh& mesh() { return *mesh_; }
    static NavMesh* mesh_;
};
NavMesh* NavQuery::mesh_ = nullptr;

TEST_F(NavQuery, PathAroundTheWallIsCompleteWithCorners) {
    NavPath path;
    Vec3 from{0, 0, 0}, to{0, 0, 10};
    ASSERT_EQ(mesh().calculatePath(from, to, path), NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u) << "the wall is in the way";
    EXPECT_LT(flat(path.corners.front(), from), 0.05f) << "the first corner is the start";
    EXPECT_LT(flat(path.corners.back(), to), 0.05f);
    // Straight legs from the start to (10, 4.75), along the wall end and back to (0, 10) add up to
    // about 11.1 + 0.5 + 11.1 = 22.6 m, while a path through the wall would measure 10.
    EXPECT_GT(path.length(), 20.0f) << "round a wall end 10 m to the side";
    for (Vec3 c : path.corners)
        EXPECT_TRUE(std::abs(c.x) >= 9.9f || c.z < 4.5f || c.z > 5.5f);
}

TEST_F(NavQuery, UnreachableOrOffMeshEndsGivePartialPaths) {
    NavPath path;
    // The island has its own mesh, but no path leads there.
    EXPECT_EQ(mesh().calculatePath({0, 0, 0}, {33, 0, 0}, path), NavPathStatus::Partial);
    ASSERT_FALSE(path.corners.empty());
    EXPECT_LT(path.corners.back().x, 20.0f) << "ends at the yard's edge";
    // Inside the wall: the nearest mesh point is more than the end tolerance away.
    EXPECT_EQ(mesh().calculatePath({0, 0, 0}, {0, 0, 5}, path), NavPathStatus::Partial);
    EXPECT_LT(path.corners.back().z, test::kWallSouth);
}

TEST_F(NavQuery, BadEndsGiveInvalidPathsAndWarnings) {
    struct Case {
        Vec3 from, to;
        const char* warning;
    };
    const Case cases[] = {
        {{kNaN, 0, 0}, {1, 0, 1}, "not finite"},
        {{0, 0, 0}, {1, kNaN, 1}, "not finite"},
        {{0, 0, 0}, {0, 0, 500}, "destination is not on the navmesh"},
        {{0, 50, 0}, {1, 0, 1}, "start is not on the navmesh"},
    };
    for (const Case& c : cases) {
        // A fresh mesh per case keeps the warning check independent of what earlier queries did to
        // a mesh.
        auto fresh = test::bakeYard();
        LogCapture log;
        NavPath path;
        path.corners.push_back({1, 2, 3});
        EXPECT_EQ(fresh->calculatePath(c.from, c.to, path), NavPathStatus::Invalid) << c.warning;
        EXPECT_TRUE(path.corners.empty()) << "no stale corners";
        EXPECT_TRUE(log.contains(LogLevel::Warning, c.warning)) << c.warning;
    }
}

TEST_F(NavQuery, SampleSearchesASphereOfTheRadius) {
    struct Case {
        Vec3 point;
        float radius;
        bool found;
    };
    // The points at x = 20.2 test the shape of the search. With the mesh edge near 19.6 they are
    // 0.6 m off sideways; adding 0.8 m of height gives a distance of about 1.0, although each axis
    // alone is within the radius. Zero and negative radii find nothing, even on the floor.
    const Case cases[] = {
        {{3, 0, 3}, 0.1f, true},
        {{3, 1, 3}, 0.5f, false},  // a metre above the floor
        {{3, 1, 3}, 1.5f, true},
        {{20.2f, 0.8f, 0}, 1.0f, false},  // inside the search box,
                                          // outside the sphere
        {{20.2f, 0.0f, 0}, 1.0f, true},
        {{3, 0, 3}, 0.0f, false},
        {{3, 0, 3}, -1.0f, false},
    };
    for (const Case& c : cases) {
        NavSample s = mesh().samplePosition(c.point, c.radius);
        EXPECT_EQ(s.found, c.found) << c.point.x << "," << c.point.y << " r " << c.radius;
        if (s.found) {
            EXPECT_LE(distance(s.position, c.point), c.radius + 1e-4f);
        } else {
            // A miss reports infinity on all three axes, so an unchecked result cannot pass for a
            // real point.
            EXPECT_TRUE(std::isinf(s.position.x) && std::isinf(s.position.y) &&
                        std::isinf(s.position.z));
        }
    }
}

TEST_F(NavQuery, WallDistanceGivesTheEdgeAndItsNormal) {
    NavWallHit w = mesh().distanceToWall({0, 0, 2}, 10.0f);
    ASSERT_TRUE(w.hit);
    // The wall face is at 4.75; the mesh edge is the agent radius (0.4) nearer, to a cell.
    EXPECT_NEAR(w.position.z, test::kWallSouth - 0.4f, 0.25f);
    EXPECT_NEAR(w.position.x, 0, 0.05f);
    EXPECT_NEAR(w.distance, w.position.z - 2.0f, 1e-3f);
    EXPECT_NEAR(w.normal.z, -1, 1e-3f) << "from the wall into the mesh";
    EXPECT_NEAR(w.normal.y, 0, 1e-6f);

    // Cover search: sample a spot inside the wall, then ask for the edge from that sample.
    NavSample onEdge = mesh().samplePosition({3, 0.5f, 4.85f}, 2.0f);  // nearer the south face
    ASSERT_TRUE(onEdge.found);
    NavWallHit edge = mesh().distanceToWall(onEdge.position, 5.0f);
    ASSERT_TRUE(edge.hit);
    // The sample sits on the edge, so the offset between the two has no usable direction; the
    // normal must still have unit length and point south.
    EXPECT_NEAR(edge.distance, 0, 0.01f);
    EXPECT_NEAR(edge.normal.z, -1, 0.05f) << edge.normal.x << " " << edge.normal.z;
    EXPECT_NEAR(edge.normal.length(), 1, 1e-4f);

    NavWallHit none = mesh().distanceToWall({0, 0, -8}, 1.0f);
    EXPECT_FALSE(none.hit) << "no edge within a metre";
    EXPECT_FLOAT_EQ(none.distance, 1.0f);
}

TEST_F(NavQuery, MoveAlongSurfaceStopsAtTheWallAndSlides) {
    NavSample s = mesh().moveAlongSurface({0, 0, 3}, {0, 0, 8});
    ASSERT_TRUE(s.found);
    EXPECT_LT(s.position.z, test::kWallSouth);
    // The 0.7 m margin brackets the expected edge near 4.35: the move must get close to the wall,
    // not merely stop somewhere before it.
    EXPECT_GT(s.position.z, test::kWallSouth - 0.7f);
    EXPECT_NEAR(s.position.y, 0, 0.15f);
    NavSample slide = mesh().moveAlongSurface({0, 0, 3}, {2, 0, 8});
    ASSERT_TRUE(slide.found);
    EXPECT_GT(slide.position.x, 1.5f) << "slides along the wall";
    EXPECT_LT(slide.position.z, test::kWallSouth);
}

TEST_F(NavQuery, RandomPointsLieOnTheMeshAndRepeatWithTheSeed) {
    // a and b share a seed and advance in step, so they must give equal points on each turn. c may
    // coincide with a now and then, hence 190 of 200 below.
    Random a(42), b(42), c(43);
    int differ = 0;
    for (int i = 0; i < 200; ++i) {
        NavSample p = mesh().randomPoint(a), q = mesh().randomPoint(b), r = mesh().randomPoint(c);
        ASSERT_TRUE(p.found && q.found && r.found);
        EXPECT_EQ(p.position, q.position);
        differ += !(p.position == r.position);
        EXPECT_TRUE(mesh().samplePosition(p.position, 0.05f).found);
    }
    EXPECT_GT(differ, 190);
}

TEST_F(NavQuery, RandomPointsInACircleStayInsideIt) {
    Random rng(5);
    const Vec3 center{-5, 0, -8};
    for (float radius : {0.5f, 3.0f}) {
        for (int i = 0; i < 200; ++i) {
            NavSample p = mesh().randomPointInCircle(center, radius, rng);
            ASSERT_TRUE(p.found);
            // No tolerance here: a polygon may reach outside the circle, so a point drawn from the
            // whole polygon could fail.
            EXPECT_LE(flat(p.position, center), radius);
        }
    }
    EXPECT_FALSE(mesh().randomPointInCircle({0, 0, 300}, 2.0f, rng).found);
}

TEST_F(NavQuery, AreaMasksSelectWhereQueriesGo) {
    Random rng(9);
    const uint32_t jumpOnly = navAreaBit(NavArea::Jump);
    for (int i = 0; i < 50; ++i) {
        NavSample p = mesh().randomPoint(rng, jumpOnly);
        ASSERT_TRUE(p.found);
        EXPECT_EQ(p.area, NavArea::Jump);
        EXPECT_GE(p.position.x, 11.5f);
        EXPECT_LE(p.position.z, -11.5f);
    }
    NavPath path;
    // The goal lies 1.5 m inside the patch, which starts at x = 12, so a walk-only path has to
    // stop short of it.
    EXPECT_EQ(mesh().calculatePath({0, 0, -15}, {13.5f, 0, -15}, path), NavPathStatus::Complete);
    EXPECT_EQ(
        mesh().calculatePath({0, 0, -15}, {13.5f, 0, -15}, path, navAreaBit(NavArea::Walkable)),
        NavPathStatus::Partial)
        << "the middle of the jump patch is out of a walk-only mask";
}

TEST_F(NavQuery, DebugLinesOutlineThePolygons) {
    std::vector<NavDebugLine> lines;
    mesh().debugLines(lines);
    ASSERT_GT(lines.size(), 10u);
    int boundary = 0;
    // Full opacity counts as boundary; the bounds below require some such lines and some with
    // another alpha.
    for (const NavDebugLine& l : lines)
        boundary += l.color.a == 1.0f;
    EXPECT_GT(boundary, 4);
    EXPECT_LT(boundary, static_cast<int>(lines.size()));
}

}  // namespace
