// The mark that shows where a round came from: the side of the view the shooter stands on.
#include <gtest/gtest.h>

#include "game/hud/shot_direction.h"

namespace game::test {
namespace {

using grit::Vec3;

TEST(ShotDirection, TheShootersSideOfTheViewPicksTheMark) {
    struct Case {
        const char* name;
        Vec3 forward, toShooter;
        ShotDirection::Side side;
    };
    const Case cases[] = {
        {"straight ahead", {0, 0, 1}, {0.5f, 0, 10}, ShotDirection::Ahead},
        {"to the right (+x seen facing +z)", {0, 0, 1}, {8, 3, 1}, ShotDirection::Right},
        {"to the left", {0, 0, 1}, {-8, 0, -2}, ShotDirection::Left},
        {"behind", {0, 0, 1}, {1, 0, -9}, ShotDirection::Behind},
        {"facing +x, a shooter at -z is on the right", {1, 0, 0}, {0, 0, -5}, ShotDirection::Right},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShotDirection::sideOf(c.forward, c.toShooter), c.side) << c.name;
}

}  // namespace
}  // namespace game::test
