// The waypoint indicator's placement: over the marked object while it is in view, at the
// screen's edge pointing towards it while it is off to a side or behind the view.
#include <gtest/gtest.h>

#include "engine/services/waypoint_indicator.h"

namespace grit {
namespace {

TEST(WaypointIndicator, SitsOverTheObjectInViewAndPointsFromTheEdgeOtherwise) {
    const Vec2 screen{1000, 500};
    const float margin = 50;
    struct Case {
        const char* what;
        Vec2 projected;
        bool behind;
        bool edge;
        Vec2 at;
        float angle;
    };
    const Case cases[] = {
        {"in view", {300, 200}, false, false, {300, 200}, 180},
        {"just inside the margin", {949, 250}, false, false, {949, 250}, 180},
        {"off to the right", {1600, 250}, false, true, {950, 250}, 90},
        {"above the view", {500, 900}, false, true, {500, 450}, 0},
        {"off to the left and low", {-500, 0}, false, true, {50, 137.5f}, -104.04f},
        {"behind, seen on the left", {200, 250}, true, true, {950, 250}, 90},
        {"right behind", {500, 250}, true, true, {500, 50}, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Vec2 at;
        bool edge = false;
        const float angle =
            WaypointIndicator::place(screen, c.projected, c.behind, margin, at, edge);
        EXPECT_EQ(edge, c.edge);
        EXPECT_NEAR(at.x, c.at.x, 0.01f);
        EXPECT_NEAR(at.y, c.at.y, 0.01f);
        EXPECT_NEAR(angle, c.angle, 0.01f);
    }
}

}  // namespace
}  // namespace grit
