// Walking and turning: patrol routes in order with facing turns, ping-pong and loop orders,
// random points inside the radius, unreachable destinations, and the checks made at start.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/ai/ai_fixture.h"

namespace game::test {
namespace {

using Slot = AIStateBehaviour::Slot;

float horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

/// A patrol behaviour of the simplest kind: walk to the next point, wait, face its direction.
class PatrolStub : public AIStateBehaviour {
  public:
    std::vector<int> reached;
    std::vector<Vec3> facingOnLeave;
    Slot slot() const override { return Slot::Normal; }
    void onFrame() override {
        VigilAI& a = *ai;
        if (!started_) {
            a.NextWayPoint();
            started_ = true;
        }
        if (!arrived_) {
            if (a.MoveTo(a.endDestination, 3, 6, "Walk", 0.2f, "front", 0)) {
                arrived_ = true;
                wait_ = a.waypoints.timeBeforeTurning;
                reached.push_back(a.waypointIndex);
            }
            return;
        }
        if ((wait_ -= engine().time().deltaTime) > 0) return;
        if (!a.WayPointTurning()) return;
        facingOnLeave.push_back(a.object().forward());
        arrived_ = false;
        a.NextWayPoint();
    }

  private:
    bool started_ = false, arrived_ = false;
    float wait_ = 0;
};

TEST_F(AiScene, PatrolRouteIsWalkedInOrderWithFacingTurns) {
    ground();
    bake();
    VigilAI& ai = agent("Patrol", {0, 0, 0}, 0, false);
    ai.waypoints.randomize = false;
    ai.waypoints.loop = true;
    ai.waypoints.waypoints = {{6, 0, 0}, {6, 0, 6}, {0, 0, 6}};
    ai.waypoints.waypointsRotation = {{0, -0.5f}, {0, 0}, {-0.5f, 0}};
    auto& patrol = ai.object().addComponent<PatrolStub>();
    seconds(20);
    ASSERT_GE(patrol.reached.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(patrol.reached[i], static_cast<int>(i % 3)) << i;
    // Point 0 faces -z, point 2 faces -x; point 1 has no facing.
    ASSERT_GE(patrol.facingOnLeave.size(), 3u);
    EXPECT_LT(patrol.facingOnLeave[0].z, -0.95f);
    EXPECT_LT(patrol.facingOnLeave[2].x, -0.95f);
    EXPECT_TRUE(std::isfinite(ai.object().rotation().w));
}

TEST_F(AiScene, WaypointOrdersForStayLoopAndPingPong) {
    ground();
    bake();
    const struct {
        bool loop, pingPong;
        std::vector<int> order;
    } cases[] = {
        {false, false, {0, 1, 2, 2, 2, 2}},
        {true, false, {0, 1, 2, 0, 1, 2}},
        {false, true, {0, 1, 2, 1, 0, 1, 2}},
    };
    int n = 0;
    for (const auto& c : cases) {
        VigilAI& ai = agent(("A" + std::to_string(n++)).c_str(), {0, 0, 0}, 0, false);
        ai.waypoints.randomize = false;
        ai.waypoints.loop = c.loop;
        ai.waypoints.pingPong = c.pingPong;
        ai.waypoints.waypoints = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
        ai.waypoints.waypointsRotation = {{0, 0}, {0, 0}, {0, 0}};
        step();
        for (int want : c.order) {
            Vec3 p = ai.NextWayPoint();
            EXPECT_EQ(ai.waypointIndex, want);
            EXPECT_FLOAT_EQ(p.x, static_cast<float>(want + 1));
        }
    }
}

TEST_F(AiScene, BadPatrolSettingsWarnOnceAndTheAgentStandsGuard) {
    ground();
    bake();
    const struct {
        std::vector<Vec3> points;
        std::vector<grit::Vec2> facing;
        const char* warning;
    } cases[] = {
        {{}, {}, "has no patrol points"},
        {{{1, 0, 0}, {2, 0, 0}}, {{0, 0}}, "has 1 facing directions for 2 patrol points"},
    };
    for (const auto& c : cases) {
        grit::LogCapture log;
        VigilAI& ai = agent("Guard", {4, 0, 4}, 0, false);
        ai.waypoints.randomize = false;
        ai.waypoints.waypoints = c.points;
        ai.waypoints.waypointsRotation = c.facing;
        step();
        int warnings = 0;
        for (const auto& e : log.entries())
            warnings += e.level == grit::LogLevel::Warning &&
                        e.text.find("Agent Guard") != std::string::npos;
        EXPECT_EQ(warnings, 1);
        EXPECT_TRUE(log.contains(c.warning));
        EXPECT_FALSE(ai.hasPatrolRoute());
        for (int i = 0; i < 4; ++i) {
            Vec3 p = ai.NextWayPoint();
            EXPECT_LT(horizontal(p, {4, 0, 4}), 0.01f);
            EXPECT_FALSE(ai.CheckWayPointRotation());
            EXPECT_TRUE(ai.WayPointTurning());
        }
        engine.destroy(ai.object());
        step();
    }
}

TEST_F(AiScene, RandomPatrolPointsStayInsideTheRadiusAndASmallRadiusCannotHang) {
    ground();
    bake();
    VigilAI& ai = agent("Rover", {2, 0, -3}, 0, false);
    ai.waypoints.randomizeRadius = 6;
    step();
    for (int i = 0; i < 200; ++i) {
        Vec3 p = ai.RandomNavMeshLocation();
        ASSERT_TRUE(std::isfinite(p.x));
        // The sample may snap up to the radius again away from a drawn point inside the ball.
        EXPECT_LE(horizontal(p, ai.startPosition), 6.01f + 6.0f);
        EXPECT_GT(horizontal(p, ai.object().position()), 2 * ai.agentRadius());
        EXPECT_TRUE(ai.IsPointOnNavMesh(p, 0.3f));
    }
    // A radius smaller than the agent's two radii: every draw is too close, the point stays.
    const Vec3 kept = ai.endDestination;
    ai.waypoints.randomizeRadius = 0.2f;
    Vec3 p = ai.RandomNavMeshLocation();
    EXPECT_FLOAT_EQ(p.x, kept.x);
    EXPECT_FLOAT_EQ(p.z, kept.z);
}

TEST_F(AiScene, UnreachableDestinationIsNotArrivalAndDoesNotMove) {
    ground();
    // A closed pen of walls in one corner: its inside is mesh, but not reachable from outside.
    box("PenN", {12, 1, 16}, {8, 2, 0.6f}, kWallsLayer);
    box("PenS", {12, 1, 8}, {8, 2, 0.6f}, kWallsLayer);
    box("PenW", {8, 1, 12}, {0.6f, 2, 8}, kWallsLayer);
    box("PenE", {16, 1, 12}, {0.6f, 2, 8}, kWallsLayer);
    bake();
    VigilAI& ai = agent("Walker", {0, 0, 0}, 0, false);
    step();
    ASSERT_TRUE(ai.IsPointOnNavMesh({12, 0, 12}, 0.3f));
    const Vec3 start = ai.object().position();
    EXPECT_FALSE(ai.MoveTo({12, 0, 12}, 3, 5, "Walk", 0.2f, "front", 0));
    EXPECT_FALSE(ai.isPathReachable);
    EXPECT_LT(horizontal(ai.object().position(), start), 1e-4f);
    // With a search distance it walks toward the nearest reachable point instead.
    for (int i = 0; i < 60; ++i) {
        ai.MoveTo({12, 0, 12}, 3, 5, "Walk", 0.2f, "front", 20);
        step();
    }
    EXPECT_GT(horizontal(ai.object().position(), start), 1.0f);

    // Off the mesh, no corner at all: the old corner is forgotten, no arrival, no move.
    ai.navmeshAgent->setEnabled(false);
    ai.object().setPosition({30, 0, 30});
    ai.pathCorner = {30, 0, 30.2f};  // a stale corner the agent is standing on
    const Vec3 off = ai.object().position();
    EXPECT_FALSE(ai.MoveTo({30.1f, 0, 31}, 3, 5, "Walk", 0.2f, "backwards", 0));
    EXPECT_TRUE(ai.path.corners.empty());
    EXPECT_LT(horizontal(ai.pathCorner, off), 1e-4f);
    EXPECT_LT(horizontal(ai.object().position(), off), 1e-4f);
}

TEST_F(AiScene, YawOnlyTurnsStayUnitAndAZeroYawIsSkipped) {
    ground();
    bake();
    VigilAI& ai = agent("Turner", {0, 0, 0}, 0, false);
    step();
    // Tilted: zeroing x and z of this rotation leaves a non-unit quaternion.
    ai.object().setRotation(Quat::euler(30, 40, 20));
    ai.RotateTo({5, 0, 5}, 4);
    Quat q = ai.object().rotation();
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4f);
    EXPECT_NEAR(q.x, 0, 1e-5f);
    EXPECT_NEAR(q.z, 0, 1e-5f);
    // A half turn about x has no yaw at all: the turn is skipped, nothing becomes NaN.
    const Quat flipped = Quat::angleAxis(180, {1, 0, 0});
    ai.object().setRotation(flipped);
    ai.RotateTo({5, 0, 5}, 4);
    q = ai.object().rotation();
    EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) &&
                std::isfinite(q.w));
    EXPECT_NEAR(q.x, flipped.x, 1e-5f);
    // TurnTo with speed 0 uses the waypoint turn speed and reports facing once within ~14 deg.
    ai.object().setRotation(Quat{});
    int frames = 0;
    while (!ai.TurnTo({5, 0, 0}, "TurnLeft", "TurnRight", 0.2f, 0) && frames < 400) {
        step();
        ++frames;
    }
    EXPECT_LT(frames, 400);
    EXPECT_GT(ai.object().forward().x, 0.96f);
}

}  // namespace
}  // namespace game::test
