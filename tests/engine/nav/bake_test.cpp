/*
 * Bakes navmeshes from hand-made triangle input and checks the result by sampling points on it.
 * The shared yard serves for tiles, areas, hashing and threads, while small inputs isolate one
 * rule each, such as slope, solid volumes or nothing to walk on. Input that cannot be used must
 * end in a warning, and in a null mesh when no walkable surface remains.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/nav/nav_mesh.h"
#include "tests/engine/nav/nav_fixture.h"

using namespace grit;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(NavBake, YardBakesIntoSeveralTilesWithAreas) {
    NavBakeReport report;
    auto mesh = NavMesh::bake(test::yardInput(), &report);
    ASSERT_TRUE(mesh);
    // 40 / 12.8 = 3.125, so a side needs at least 4 tiles; more than 4 in all shows that the grid
    // spans both directions.
    EXPECT_GT(report.tilesX * report.tilesZ, 4) << "40 m of 12.8 m tiles";
    EXPECT_GT(mesh->tileCount(), 4);
    EXPECT_EQ(mesh->tileCount(), report.tilesBuilt);
    EXPECT_GT(mesh->polygonCount(), 0);

    NavSample floor = mesh->samplePosition({-5, 0, -5}, 0.2f);
    ASSERT_TRUE(floor.found);
    EXPECT_EQ(floor.area, NavArea::Walkable);
    EXPECT_NEAR(floor.position.y, 0, 0.15f);

    NavSample jump = mesh->samplePosition({15, 0, -15}, 0.3f);
    ASSERT_TRUE(jump.found);
    EXPECT_EQ(jump.area, NavArea::Jump);
    // The same point as above, so only the mask can make the search fail.
    EXPECT_FALSE(mesh->samplePosition({15, 0, -15}, 0.3f, navAreaBit(NavArea::Walkable)).found)
        << "a mask without the jump area does not see it";

    EXPECT_FALSE(mesh->samplePosition({0, 2, 5}, 0.3f).found) << "no mesh on top of the thin wall";
}

TEST(NavBake, NothingWalkableGivesNoMeshAndAWarning) {
    struct Case {
        const char* name;
        NavBakeInput input;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    {
        NavBakeInput in;
        in.addBox({0, 1, 0}, {5, 1, 5}, Quat::identity(), NavArea::NotWalkable);
        cases.push_back({"only blocking boxes", in});
    }
    {
        NavBakeInput in;
        // A roll of 90 degrees stands the quad on its edge, far beyond a slope anyone could walk.
        in.addQuad({0, 0, 0}, {10, 10}, Quat::euler(0, 0, 90), NavArea::Walkable);
        cases.push_back({"a vertical wall", in});
    }
    {
        NavBakeInput in;
        in.addTriangle({kNaN, 0, 0}, {10, 0, 0}, {0, 0, 10}, NavArea::Walkable);
        in.addTriangle({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, NavArea::Walkable);  // coincident line
        cases.push_back({"non-finite and degenerate triangles", in});
    }
    {
        NavBakeInput in;
        // The agent's radius is taken off at each edge, which leaves nothing of a floor 0.3 m
        // wide.
        in.addQuad({0, 0, 0}, {0.3f, 0.3f}, Quat::identity(), NavArea::Walkable);
        cases.push_back({"a floor too small for the agent", in});
    }
    for (auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(NavMesh::bake(c.input), nullptr) << c.name;
        EXPECT_TRUE(log.contains(LogLevel::Warning, "no navmesh")) << c.name;
    }
}

TEST(NavBake, ClosedVolumesAreSolidInside) {
    // Recast rasterizes surfaces only: without filling, a room-high box leaves a walkable
    // floor inside it, an island no path reaches.
    NavBakeInput in;
    in.addQuad({0, 0, 0}, {30, 30}, Quat::identity(), NavArea::Walkable);
    // Boxes take a centre and half extents: 3 up and down from y = 3 reaches from the floor to a
    // roof at 6. The turn of 30 degrees makes the filling work on faces that do not line up with
    // the cells.
    in.addBox({0, 3, 0}, {4, 3, 4}, Quat::euler(0, 30, 0), NavArea::NotWalkable);
    in.addBox({10, 1, 10}, {3, 1, 3}, Quat::identity(), NavArea::Walkable);
    auto mesh = NavMesh::bake(in);
    ASSERT_TRUE(mesh);
    EXPECT_FALSE(mesh->samplePosition({0, 0, 0}, 1.0f).found) << "inside the building";
    EXPECT_FALSE(mesh->samplePosition({0, 6, 0}, 0.5f).found) << "its roof is not walkable";
    EXPECT_FALSE(mesh->samplePosition({10, 0, 10}, 0.5f).found) << "inside the platform";
    EXPECT_TRUE(mesh->samplePosition({10, 2, 10}, 0.3f).found) << "on the platform";
}

TEST(NavBake, SlopeLimitKeepsSteepRampsOff) {
    for (float angle : {30.0f, 60.0f}) {
        NavBakeInput in;
        in.addQuad({0, 0, 0}, {20, 20}, Quat::identity(), NavArea::Walkable);
        in.addQuad({20, 0, 0}, {20, 6}, Quat::euler(0, 0, angle), NavArea::Walkable);
        auto mesh = NavMesh::bake(in);
        ASSERT_TRUE(mesh);
        // A point 3 m up the ramp from its centre at x = 20. At 30 degrees that is about (22.6,
        // 1.5), at 60 degrees (21.5, 2.6), both clear of the floor's own mesh.
        Vec3 onRamp{20 + 3 * std::cos(angle * kDeg2Rad), 3 * std::sin(angle * kDeg2Rad), 0};
        EXPECT_EQ(mesh->samplePosition(onRamp, 0.3f).found, angle < 45.0f) << angle;
    }
}

TEST(NavBake, BrokenInputIsSkippedWithWarnings) {
    NavBakeInput in = test::yardInput();
    in.addTriangle({kNaN, 0, 0}, {1, 0, 0}, {0, 0, 1}, NavArea::Walkable);
    in.triangles.insert(in.triangles.end(), {0, 1, 100000});  // index past the vertices
    // Keeps one area per triangle, so that the bad index is the fault found and not a missing
    // area.
    in.areas.push_back(0);
    in.settings.cellSize = kNaN;
    in.settings.tileSize = 3;
    LogCapture log;
    NavBakeReport report;
    auto mesh = NavMesh::bake(in, &report);
    ASSERT_TRUE(mesh);
    // The triangle with a NaN corner and the one with index 100000; the yard's own triangles all
    // stay.
    EXPECT_EQ(report.skippedTriangles, 2);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "skipped 2 triangles"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cellSize"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "tileSize"));
    EXPECT_FLOAT_EQ(mesh->settings().cellSize, NavBakeSettings{}.cellSize);
}

TEST(NavBake, HashFollowsGeometryAndSettingsButNotThreads) {
    NavBakeInput a = test::yardInput();
    NavBakeInput b = a;
    EXPECT_EQ(a.hash(), b.hash());
    // Threads affect only the speed of a bake, so they must not lead to another cache key.
    b.settings.threads = 3;
    EXPECT_EQ(a.hash(), b.hash());
    b.settings.agentRadius = 0.5f;
    EXPECT_NE(a.hash(), b.hash());
    NavBakeInput c = a;
    // A shift of 1 mm is enough to count as other geometry.
    c.vertices[0].y += 0.001f;
    EXPECT_NE(a.hash(), c.hash());
    NavBakeInput d = a;
    d.areas[0] = static_cast<uint8_t>(NavArea::Jump);
    EXPECT_NE(a.hash(), d.hash());
}

TEST(NavBake, ThreadCountDoesNotChangeTheResult) {
    NavBakeInput one = test::yardInput(), many = one;
    one.settings.threads = 1;
    many.settings.threads = 8;
    auto a = NavMesh::bake(one), b = NavMesh::bake(many);
    ASSERT_TRUE(a && b);
    // Compared byte by byte, so the order of the tiles may not depend on which thread finishes
    // first. The cache tests rely on this when they compare a rebuilt file with the first.
    EXPECT_EQ(a->serialize(), b->serialize());
}

}  // namespace
