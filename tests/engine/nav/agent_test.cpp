/*
 * Drives navigation agents through whole engine frames and checks where their objects end up. The
 * fixture installs the navigation system and bakes the shared yard before an agent is spawned, so
 * a new agent finds a mesh at once. Tests then set a destination, step the engine and read the
 * agent's state and its object's position; path requests are answered during the steps, while
 * moves and warps act immediately. The scene tests at the end build their own engine to cover
 * baking from components and agents that exist before a mesh or without the system.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_source.h"
#include "engine/nav/nav_world.h"
#include "tests/engine/nav/nav_fixture.h"
#include "tests/support/manual_clock.h"

using namespace grit;
using grit::test::stepFrames;
using grit::test::stepSeconds;

namespace {

using test::flat;
using test::kNaN;

// Holds an engine with the yard already baked. The world belongs to the engine, and the fixture
// keeps only a pointer to it, so the pointer is good as long as the engine member lives.
class NavAgents : public ::testing::Test {
  protected:
    void SetUp() override {
        world = &installNav(engine);
        ASSERT_TRUE(world->build(test::yardInput()));
    }
    // The position is set before the component is added, because adding it switches the agent on
    // and looks for the mesh at the object's current place. In the other order the agent would
    // snap near the origin first.
    NavAgent& spawn(const char* name, Vec3 at) {
        SceneObject& o = engine.createObject(name);
        o.setPosition(at);
        return o.addComponent<NavAgent>();
    }
    /// Steps until `done` or `seconds` pass; returns the seconds taken.
    template <class F>
    double stepUntil(F done, double seconds) {
        // The cast drops a part frame, so the limit is never overrun. The condition is tested only
        // after a step, which means that one already true still costs one frame, and a timeout
        // returns the full limit.
        int frames = static_cast<int>(seconds / test::kDt);
        for (int i = 0; i < frames; ++i) {
            engine.step(test::kDt);
            if (done()) return (i + 1) * test::kDt;
        }
        return seconds;
    }
    Engine engine;
    NavWorld* world = nullptr;
};

TEST_F(NavAgents, SwitchingOnSnapsOntoTheMesh) {
    // Spawned 0.8 m above the floor: the height must drop to the mesh while x stays as given.
    NavAgent& a = spawn("a", {3, 0.8f, 3});
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.object().position().y, 0, 0.15f);
    EXPECT_NEAR(a.object().position().x, 3, 1e-3f);
}

TEST_F(NavAgents, ArrivesWithinTheStoppingDistance) {
    NavAgent& a = spawn("a", {-12, 0, -10});
    a.stoppingDistance = 1.5f;
    Vec3 goal{10, 0, -10};
    ASSERT_TRUE(a.setDestination(goal));
    // The request is only queued here, so there is no path to measure yet and the remaining
    // distance reads as infinite until the engine has stepped.
    EXPECT_TRUE(a.pathPending());
    EXPECT_TRUE(std::isinf(a.remainingDistance()));
    engine.step(test::kDt);
    engine.step(test::kDt);
    EXPECT_FALSE(a.pathPending());
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Complete);
    float before = a.remainingDistance();
    // Straight along x from -12 to 10 is 22 m; the tolerance allows for the short way covered in
    // the two frames.
    EXPECT_NEAR(before, 22.0f, 0.5f);
    stepSeconds(engine, 1.0);
    EXPECT_LT(a.remainingDistance(), before - 2.0f);
    EXPECT_GT(a.velocity().length(), 1.0f);
    EXPECT_GT(a.object().forward().x, 0.9f) << "turned to face the way";

    double t = stepUntil([&] { return a.hasArrived(); }, 20.0);
    ASSERT_TRUE(a.hasArrived()) << "after " << t << " s";
    // One more second lets the agent brake fully, since arrival may be reported while it still
    // moves.
    stepSeconds(engine, 1.0);
    float d = flat(a.object().position(), goal);
    EXPECT_LE(d, 1.5f + 0.1f);
    EXPECT_GT(d, 1.0f) << "stopped short, as asked";
    EXPECT_LT(a.velocity().length(), 0.05f);
    EXPECT_EQ(a.desiredVelocity(), Vec3{});
}

TEST_F(NavAgents, TwoAgentsPassEachOtherWithoutOverlapping) {
    NavAgent& a = spawn("a", {-8, 0, -8});
    NavAgent& b = spawn("b", {8, 0, -8});
    a.setDestination({8, 0, -8});
    b.setDestination({-8, 0, -8});
    float closest = 1e9f;
    for (int i = 0; i < 64 * 12; ++i) {
        engine.step(test::kDt);
        // Measured after every frame, because the two are close for a short moment only and a
        // check at the end would miss an overlap.
        closest = std::min(closest, flat(a.object().position(), b.object().position()));
    }
    EXPECT_GE(closest, a.radius + b.radius - 0.05f);
    EXPECT_TRUE(a.hasArrived());
    EXPECT_TRUE(b.hasArrived());
    EXPECT_LT(flat(a.object().position(), {8, 0, -8}), 0.2f);
    EXPECT_LT(flat(b.object().position(), {-8, 0, -8}), 0.2f);
}

TEST_F(NavAgents, TheLessImportantAgentGivesWay) {
    NavAgent& boss = spawn("boss", {-8, 0, -8});
    NavAgent& minion = spawn("minion", {8, 0, -8});
    // A lower number is the more important one: 0 keeps its line and 99 does the avoiding.
    boss.priority = 0;
    minion.priority = 99;
    boss.setDestination({8, 0, -8});
    minion.setDestination({-8, 0, -8});
    float bossOff = 0, minionOff = 0, closest = 1e9f;
    for (int i = 0; i < 64 * 12; ++i) {
        engine.step(test::kDt);
        // Both routes run along z = -8, so the distance of z from -8 is how far an agent was
        // pushed sideways; at z = -7.5 it is 0.5.
        bossOff = std::max(bossOff, std::abs(boss.object().position().z + 8));
        minionOff = std::max(minionOff, std::abs(minion.object().position().z + 8));
        closest = std::min(closest, flat(boss.object().position(), minion.object().position()));
    }
    EXPECT_TRUE(boss.hasArrived() && minion.hasArrived());
    EXPECT_LT(bossOff, 0.3f) << "the boss keeps its line";
    EXPECT_GT(minionOff, 0.8f) << "the minion steps aside";
    EXPECT_GE(closest, boss.radius + minion.radius - 0.1f);
}

TEST_F(NavAgents, AgentFarFromTheMeshWarnsAndStaysPut) {
    // The capture must start before the spawn, as the warning is issued while the component is
    // being added.
    LogCapture log;
    NavAgent& a = spawn("lost", {100, 0, 100});
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no navmesh within"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "lost"));
    // The origin is a good target in itself; it is refused because the agent is not on the mesh.
    EXPECT_FALSE(a.setDestination({0, 0, 0}));
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Invalid);
    EXPECT_FALSE(a.move({1, 0, 0}));
    EXPECT_FALSE(a.warp({200, 0, 200}));
    stepSeconds(engine, 1.0);
    EXPECT_EQ(a.object().position(), (Vec3{100, 0, 100})) << "no teleport";
    EXPECT_EQ(log.count("no navmesh within"), 1) << "warned once, not every frame";

    // Carried back over the mesh, it snaps on at the next frame.
    a.object().setPosition({2, 0.3f, 2});
    engine.step(test::kDt);
    EXPECT_TRUE(a.isOnNavMesh());
}

TEST_F(NavAgents, BadDestinationsGiveInvalidPathsAndNoMovement) {
    // One target is finite but far off the mesh; the others are not finite and must be stopped
    // before they can spread into the agent's position.
    const Vec3 bad[] = {{0, 0, 500}, {kNaN, 0, 0}, {0, std::numeric_limits<float>::infinity(), 0}};
    int n = 0;
    for (Vec3 target : bad) {
        NavAgent& a = spawn("a", {static_cast<float>(n++), 0, -5});
        ASSERT_TRUE(a.setDestination({5, 0, -15}));  // a good path first: the bad one stops it
        stepFrames(engine, 2);
        // A new capture each round makes sure the warning found belongs to this target and not to
        // an earlier one.
        LogCapture log;
        EXPECT_FALSE(a.setDestination(target));
        EXPECT_EQ(a.pathStatus(), NavPathStatus::Invalid);
        EXPECT_FALSE(a.hasDestination());
        EXPECT_TRUE(log.contains(LogLevel::Warning, "destination")) << target.x;
        Vec3 at = a.object().position();
        stepSeconds(engine, 1.0);
        EXPECT_LT(flat(a.object().position(), at), 0.6f) << "brakes, no teleport";
        EXPECT_LT(a.velocity().length(), 0.05f);
        EXPECT_TRUE(a.object().position().isFinite());
        // Switched off so that it does not stand in the way of the next agent, which spawns 1 m
        // further along x.
        a.object().setActive(false);
    }
}

TEST_F(NavAgents, UnreachableDestinationGivesAPartialPathToTheEdge) {
    NavAgent& a = spawn("a", {10, 0, 0});
    ASSERT_TRUE(a.setDestination({33, 0, 0}));  // the island
    stepSeconds(engine, 8.0);
    EXPECT_EQ(a.pathStatus(), NavPathStatus::Partial);
    // A partial path counts as arrived at its own end, so waiting for arrival does not hang on a
    // target that cannot be reached; the status tells the two apart.
    EXPECT_TRUE(a.hasArrived());
    // The yard ends at x = 20 and the mesh stops short of the edge by about the agent's radius,
    // hence a range and not one value.
    EXPECT_GT(a.object().position().x, 18.5f);
    EXPECT_LT(a.object().position().x, 20.0f) << "stays on the yard";
}

TEST_F(NavAgents, RelativeMovesSlideAlongWalls) {
    NavAgent& a = spawn("a", {0, 0, 3});
    Quat facing = a.object().rotation();
    // Ten moves ask for 1 m along x and 5 m along z, from z = 3 to 8. The wall takes the z part,
    // the x part carries on, and each move still reports success. No frame is stepped, so the
    // object must follow within the call.
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(a.move({0.1f, 0, 0.5f}));
    Vec3 p = a.object().position();
    EXPECT_LT(p.z, test::kWallSouth);
    EXPECT_GT(p.x, 0.9f);
    EXPECT_EQ(a.nextPosition(), p);
    EXPECT_EQ(a.object().rotation(), facing) << "moves never turn the object";
    LogCapture log;
    EXPECT_FALSE(a.move({kNaN, 0, 0}));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "not finite"));
    EXPECT_EQ(a.object().position(), p);
}

TEST_F(NavAgents, WarpJumpsOnlyOntoTheMesh) {
    NavAgent& a = spawn("a", {0, 0, -5});
    // The target is 1 m above the floor; x and z are kept and the height comes from the mesh.
    EXPECT_TRUE(a.warp({-15, 1, -15}));
    EXPECT_LT(flat(a.object().position(), {-15, 0, -15}), 1e-3f);
    EXPECT_NEAR(a.object().position().y, 0, 0.15f);
    LogCapture log;
    EXPECT_FALSE(a.warp({0, 0, 300}));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cannot warp"));
    EXPECT_LT(flat(a.object().position(), {-15, 0, -15}), 1e-3f);
}

TEST_F(NavAgents, StopHoldsAndResumeCarriesOn) {
    NavAgent& a = spawn("a", {-15, 0, -15});
    a.setDestination({15, 0, -5});
    stepSeconds(engine, 1.0);
    a.stop();
    EXPECT_TRUE(a.isStopped());
    // The first second is for braking. The held position is taken after it, so that the next
    // second measures drift and not the stopping distance.
    stepSeconds(engine, 1.0);
    Vec3 held = a.object().position();
    stepSeconds(engine, 1.0);
    EXPECT_LT(flat(a.object().position(), held), 0.02f);
    a.resume();
    stepUntil([&] { return a.hasArrived(); }, 20.0);
    EXPECT_TRUE(a.hasArrived());
    EXPECT_LT(flat(a.object().position(), {15, 0, -5}), 0.2f);
}

TEST_F(NavAgents, CostlyAreasAreWalkedRound) {
    // Straight across the jump patch is shortest; at a high cost the path goes round it.
    NavPath path;
    world->mesh()->calculatePath({15, 0, -19.4f + 9}, {15, 0, -19.4f}, path);
    float direct = path.length();
    world->setAreaCost(NavArea::Jump, 50);
    // The same query with no build in between: costs are applied when a path is searched, not
    // baked into the polygons.
    world->mesh()->calculatePath({15, 0, -19.4f + 9}, {15, 0, -19.4f}, path);
    EXPECT_GT(path.length(), direct + 1.0f);
    NavAgent& a = spawn("a", {15, 0, -19.4f + 9});
    a.setDestination({15, 0, -19.4f});
    bool crossed = false;
    for (int i = 0; i < 64 * 10 && !a.hasArrived(); ++i) {
        engine.step(test::kDt);
        Vec3 p = a.object().position();
        // The bounds enclose the 5 m by 5 m jump patch around (15, -15). Once true the flag stays
        // true, so a single frame inside is enough to fail.
        crossed = crossed || (p.x > 12.5f && p.x < 17.5f && p.z > -17.5f && p.z < -12.5f);
    }
    EXPECT_TRUE(a.hasArrived());
    EXPECT_FALSE(crossed) << "the agent's crowd filter has the cost too";
}

TEST_F(NavAgents, ARebakeKeepsAgentsAndTheirDestinations) {
    NavAgent& a = spawn("a", {-15, 0, -15});
    a.setDestination({15, 0, -5});
    stepSeconds(engine, 1.0);
    NavBakeInput wider = test::yardInput();
    wider.settings.agentRadius = 0.3f;  // another mesh, other polygon references
    ASSERT_TRUE(world->build(wider));
    // Checked without a step, so the build itself must have put the agent on the new mesh; polygon
    // references from the old one mean nothing there.
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_TRUE(a.hasDestination());
    stepUntil([&] { return a.hasArrived(); }, 20.0);
    EXPECT_LT(flat(a.object().position(), {15, 0, -5}), 0.2f);
}

TEST_F(NavAgents, MovingTheObjectMovesTheAgent) {
    NavAgent& a = spawn("a", {0, 0, -5});
    // Setting the position bypasses warp, so the agent learns of it only in the next frame and
    // must follow the object instead of pulling it back.
    a.object().setPosition({-10, 0, -12});
    engine.step(test::kDt);
    EXPECT_LT(flat(a.nextPosition(), {-10, 0, -12}), 0.05f);
    EXPECT_TRUE(a.isOnNavMesh());
}

TEST_F(NavAgents, SwitchedOffAgentDoesNothing) {
    NavAgent& a = spawn("a", {0, 0, -5});
    a.setDestination({10, 0, -5});
    // Stopped first, so that the check after switching off shows the stop being cleared as well as
    // the path.
    a.stop();
    engine.step(test::kDt);
    a.setEnabled(false);
    EXPECT_FALSE(a.hasDestination()) << "switching off forgets the path";
    EXPECT_FALSE(a.isStopped());
    Vec3 at = a.object().position();
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_FALSE(a.setDestination({5, 0, -5}));
    EXPECT_FALSE(a.move({1, 0, 0}));
    stepSeconds(engine, 0.5);
    EXPECT_EQ(a.object().position(), at);
    // Moved while off and lifted by 0.5 m, so a position remembered from before would show.
    a.object().setPosition({4, 0.5f, -4});
    a.setEnabled(true);
    EXPECT_TRUE(a.isOnNavMesh());
    EXPECT_NEAR(a.object().position().y, 0, 0.15f) << "snapped again when switched on";
}

TEST_F(NavAgents, DebugLinesShowTheMeshAndAgentPaths) {
    NavAgent& a = spawn("a", {0, 0, 0});
    a.setDestination({0, 0, 10});
    stepFrames(engine, 3);
    std::vector<NavDebugLine> mesh, paths;
    world->debugMeshLines(mesh);
    world->debugAgentLines(paths);
    EXPECT_GT(mesh.size(), 10u);
    ASSERT_FALSE(paths.empty());
    // The first path line has to start at the agent itself, which is the only one in the world.
    EXPECT_LT(flat(paths.front().a, a.object().position()), 1e-3f);
}

// Follows a scene from components to mesh: shapes and settings are gathered, an early agent waits,
// the load bakes, and later shapes join only through a rebake. The order of the steps matters,
// since each part uses the mesh left by the one before.
TEST(NavScene, SceneShapesAndSettingsAreBakedAndAgentsWaitForTheMesh) {
    Engine engine;
    NavWorld& world = installNav(engine);
    EXPECT_NE(engine.types().find("NavAgent"), nullptr);
    EXPECT_EQ(&installNav(engine), &world) << "one world per engine";
    const TypeInfo* agentType = engine.types().find("NavAgent");
    ASSERT_NE(agentType->field("stoppingDistance"), nullptr);
    EXPECT_NE(agentType->method("stop"), nullptr);

    SceneObject& ground = engine.createObject("ground");
    auto& g = ground.addComponent<NavMeshSource>();
    g.shape = NavSourceShape::Quad;
    g.size = {30, 0, 30};
    SceneObject& crate = engine.createObject("crate");
    // Centred at y = 1 with a height of 2, the crate stands on the ground and has its top at y =
    // 2, where the sample below looks.
    crate.setPosition({0, 1, 0});
    auto& c = crate.addComponent<NavMeshSource>();
    c.size = {4, 2, 4};
    c.area = NavArea::NotWalkable;
    auto& settings = engine.createObject("settings").addComponent<NavSceneSettings>();
    // As a scene file sets it: a record of bake settings; unknown names are refused.
    const FieldInfo* record = engine.types().find("NavSceneSettings")->field("settings");
    ASSERT_NE(record, nullptr);
    FieldContext ctx;
    // The misspelt key must make the decode fail, otherwise a typing error in a scene would
    // silently leave the default radius in use.
    EXPECT_FALSE(record->decode(settings, nlohmann::json{{"agentRadious", 0.6}}, ctx));
    EXPECT_TRUE(record->decode(settings, nlohmann::json{{"agentRadius", 0.6}}, ctx)) << ctx.error;

    // An agent enabled before the bake (as during a scene load) waits instead of warning.
    LogCapture log;
    NavAgent& a = engine.createObject("a").addComponent<NavAgent>();
    a.object().setPosition({-10, 0, 0});
    // With no mesh to check the target against, the request is accepted and stays pending until
    // the bake.
    EXPECT_TRUE(a.setDestination({10, 0, 0}));
    EXPECT_TRUE(a.pathPending());
    world.sceneLoaded(engine);
    ASSERT_NE(world.mesh(), nullptr);
    EXPECT_FLOAT_EQ(world.mesh()->settings().agentRadius, 0.6f);
    EXPECT_FALSE(log.contains(LogLevel::Warning, ""));
    EXPECT_FALSE(world.mesh()->samplePosition({0, 2, 0}, 0.3f).found) << "no mesh on the crate";
    EXPECT_TRUE(a.isOnNavMesh());

    for (int i = 0; i < 64 * 15 && !a.hasArrived(); ++i)
        engine.step(test::kDt);
    EXPECT_TRUE(a.hasArrived());
    EXPECT_LT(flat(a.object().position(), {10, 0, 0}), 0.2f);

    // Geometry switched on later joins at a requested rebake, at the end of the frame.
    SceneObject& late = engine.createObject("late");
    late.setPosition({-5, 1, 5});
    late.addComponent<NavMeshSource>().size = {2, 2, 2};
    // The new shape is in the scene but the mesh still has floor there: adding a source does not
    // rebake by itself.
    EXPECT_TRUE(world.mesh()->samplePosition({-5, 0, 5}, 0.3f).found);
    world.requestRebake();
    engine.step(test::kDt);
    EXPECT_FALSE(world.mesh()->samplePosition({-5, 0, 5}, 0.3f).found);
    EXPECT_TRUE(a.isOnNavMesh());

    // Geometry from another module joins the input.
    NavBakeInput input;
    world.addGeometrySource([](Engine&, NavBakeInput& in) {
        in.addQuad({100, 0, 0}, {10, 10}, Quat::identity(), NavArea::Walkable);
    });
    world.gatherSceneInput(engine, input);
    // Ground quad 2, crate 12, late box 12 and the module's quad 2 make 28 triangles.
    EXPECT_EQ(input.triangleCount(), 2 + 12 + 12 + 2);
}

TEST(NavScene, EngineWithoutTheSystemWarnsOnce) {
    Engine engine;
    LogCapture log;
    NavAgent& a = engine.createObject("a").addComponent<NavAgent>();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no navigation system"));
    // Without the system the calls must fail quietly with false, as there is no world to ask.
    EXPECT_FALSE(a.setDestination({1, 0, 1}));
    EXPECT_FALSE(a.move({1, 0, 0}));
    EXPECT_FALSE(a.isOnNavMesh());
}

}  // namespace
