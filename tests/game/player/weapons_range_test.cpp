// The shooting range with the armed player: every gun hits the board it is aimed at, and the
// any-weapon box by the firing line refills whatever is in the hands.
#include "game/player/ammunition_box.h"
#include "tests/game/player/weapons_fixture.h"

namespace game::test {
namespace {

TEST_F(WeaponScene, RangeTargetsTakeHitsFromEveryGun) {
    flatGround();
    ASSERT_NE(content->instantiate("templates/levels/level0_range.json", {0, 0, 0}, Quat{}),
              nullptr);
    spawnArmed({0, 0, -1});
    const char* targets[] = {"Target_5m", "Target_10m", "Target_20m", "Target_35m"};
    for (int g = Pistol; g <= Sniper; ++g) {
        SCOPED_TRACE(g);
        Weapon& w = select(g);
        grit::SceneObject* board = find(targets[g])->findChild("Board");
        ASSERT_NE(board, nullptr);
        w.ShotErrorProbability = 0;
        w.LossOfAccuracyPerShot = 0;  // the shotgun's pellets fly true too
        camera().lookAt(board->position());
        w.Shot();
        step(40);
        int holes = 0;
        for (grit::SceneObject* c : board->children())
            holes += c->name() == "BulletHole";
        if (g == Shotgun)
            EXPECT_EQ(count("Impact"), 6) << "pellets leave effects, no holes";
        else
            EXPECT_EQ(holes, 1);
        seconds(10.5);
    }
    // The any-weapon box refills the sniper.
    Weapon& s = gun(Sniper);
    const int before = s.TotalBullets;
    body().object().setPosition(find("AmmoBox_Any")->position());
    step(4);
    EXPECT_EQ(s.TotalBullets - before, 60);
}

}  // namespace
}  // namespace game::test
