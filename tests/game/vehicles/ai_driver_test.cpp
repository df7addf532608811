// The AI driver: a car driven round a route through its pedals and wheel alone, slowing for
// the corners, and easing off while its follower falls behind.
#include <algorithm>
#include <cmath>

#include "engine/services/vehicle_ai_driver.h"
#include "tests/game/vehicles/vehicle_fixture.h"

namespace game::test {
namespace {

// Builds routes and measures how far a car strays from them. The tests set only the driver's own
// fields and the scene around it, then judge the car by its position and speed.
class AiDriver : public VehicleScene {
  protected:
    /// A route of points at the world positions given.
    grit::SceneObject& route(std::initializer_list<Vec3> points) {
        // The points become children named P0, P1 and so on, in list order, which is the order
        // they are driven in.
        grit::SceneObject& r = engine.createObject("Route");
        int i = 0;
        for (Vec3 p : points)
            child(r, ("P" + std::to_string(i++)).c_str(), p);
        return r;
    }
    /// Distance from a point to the closed polyline through `corners`, on the ground plane.
    static float offRoute(Vec3 p, const std::vector<Vec3>& corners) {
        // Starts far above any real distance, so an empty corner list returns 1e9 and fails an
        // upper limit.
        float best = 1e9f;
        for (size_t i = 0; i < corners.size(); ++i) {
            // The modulo joins the last corner back to the first, which closes the loop.
            const Vec3 a = corners[i], b = corners[(i + 1) % corners.size()];
            const Vec3 ab{b.x - a.x, 0, b.z - a.z}, ap{p.x - a.x, 0, p.z - a.z};
            // Projects the point onto the segment and clamps it to the ends. For a segment from
            // (0, 0) to (10, 0) and a point at (13, 4), 130 / 100 = 1.3 becomes 1, and the
            // distance is 5. Neighbouring corners must differ, or this divides by zero.
            const float t = std::clamp(grit::dot(ap, ab) / grit::dot(ab, ab), 0.0f, 1.0f);
            best = std::min(best, (ap - ab * t).length());
        }
        return best;
    }
};

TEST_F(AiDriver, DrivesALoopedRouteThroughItsControlsAndSlowsForTheCorners) {
    flatGround();
    const std::vector<Vec3> corners{{20, 0, 25}, {20, 0, -25}, {-20, 0, -25}, {-20, 0, 25}};
    Rig r = car({-20, 0.4f, 0}, Quat::euler(0, 0, 0));
    r.vehicle->MaxVelocity = 40;
    // Starting on the west side, heading north to its first point.
    grit::SceneObject& path = route({corners[3], corners[0], corners[1], corners[2]});
    auto& driver = r.root->addComponent<grit::VehicleAiDriver>();
    driver.route = &path;
    driver.cruiseSpeed = 12;
    driver.cornerSpeed = 6;
    step(2);
    EXPECT_TRUE(r.vehicle->IsOn && r.vehicle->ExternalInput) << "the driver holds the controls";

    // Starting from the current target keeps the first frame from counting as a point passed. Four
    // changes make one lap, so the five asked for below prove that the route loops.
    int passed = 0, last = driver.target();
    float worstOff = 0, topSpeed = 0, slowestNearCorner = 1e9f;
    // 64 steps make a second, so this drives for 40 s. The rectangle is 180 m round, about 15 s a
    // lap at cruise speed before any slowing.
    for (int frame = 0; frame < 64 * 40; ++frame) {
        step();
        if (driver.target() != last) ++passed;
        last = driver.target();
        const Vec3 p = r.root->position();
        worstOff = std::max(worstOff, offRoute(p, corners));
        const float speed = r.body->velocity().length();
        topSpeed = std::max(topSpeed, speed);
        // Keeps the lowest speed seen within 4 m of a corner over the whole run. A car that never
        // comes that close leaves 1e9 here and fails the check.
        for (Vec3 c : corners)
            if ((Vec3{p.x, 0, p.z} - c).length() < 4)
                slowestNearCorner = std::min(slowestNearCorner, speed);
    }
    EXPECT_GE(passed, 5) << "round the loop and on";
    EXPECT_LT(worstOff, 6) << "keeps to the route";
    EXPECT_GT(topSpeed, 10) << "up to speed on the straights";
    EXPECT_LT(slowestNearCorner, 9) << "slowed for the corners";
    EXPECT_LT(std::abs(roll(*r.root)), 10) << "on its wheels";

    // No step follows, so the driver must release the vehicle at the moment it is disabled.
    driver.setEnabled(false);
    EXPECT_FALSE(r.vehicle->IsOn) << "switched off, it lets go";
}

TEST_F(AiDriver, EasesOffWhileItsFollowerFallsBehind) {
    flatGround();
    Rig r = car({0, 0.4f, -30});
    grit::SceneObject& path = route({{0, 0, 30}, {0, 0, 35}});
    auto& driver = r.root->addComponent<grit::VehicleAiDriver>();
    driver.route = &path;
    driver.cruiseSpeed = 10;
    grit::SceneObject& follower = engine.createObject("Follower");
    driver.follower = &follower;
    struct Case {
        float behind, wanted;
    };
    // Full speed holds up to 25 m and drops to 3 by 50 m. Halfway, at 37.5 m, the wanted speed is
    // halfway too: (10 + 3) / 2 = 6.5.
    for (Case c : {Case{10, 10}, Case{25, 10}, Case{37.5f, 6.5f}, Case{50, 3}, Case{90, 3}}) {
        // Placed afresh from the car's current position in each case, since the car keeps moving.
        // The car faces +z, so subtracting z puts the follower behind it.
        follower.setPosition(r.root->position() - Vec3{0, 0, c.behind});
        step();
        EXPECT_NEAR(driver.wantedSpeed(), c.wanted, 0.05f) << c.behind << " m behind";
    }
}

TEST_F(AiDriver, StopsAtTheEndOfAnOpenRouteAndWithoutOneHoldsStill) {
    flatGround();
    Rig r = car({0, 0.4f, -20});
    grit::SceneObject& path = route({{0, 0, 0}, {0, 0, 15}});
    auto& driver = r.root->addComponent<grit::VehicleAiDriver>();
    driver.route = &path;
    driver.loop = false;
    seconds(20);
    EXPECT_TRUE(driver.finished());
    EXPECT_LT(r.body->velocity().length(), 0.5f);
    EXPECT_NEAR(r.root->position().z, 15, driver.reachRadius + 3);

    // Takes the route from the first driver. The second car's driver never gets one, and must hold
    // its car with the handbrake.
    driver.route = nullptr;
    Rig other = car({10, 0.4f, 0});
    auto& idle = other.root->addComponent<grit::VehicleAiDriver>();
    seconds(2);
    EXPECT_TRUE(idle.command().handbrake);
    EXPECT_LT(other.body->velocity().length(), 0.2f);
}

}  // namespace
}  // namespace game::test
