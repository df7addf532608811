// Weapons in the player's hands: the armed rig, switching past locked weapons, spread growth
// and recovery, shots along the camera with and without a hit, the reload arithmetic, the
// bolt action's event order, and noisy rotations that never reach a transform as NaN.
#include <cmath>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "game/combat/bullet.h"
#include "tests/game/player/weapons_fixture.h"

namespace game::test {
namespace {

// Exercises the armed player by two routes: calling the weapon and the controller directly, or
// queueing input events and stepping frames so that the controller reacts by itself. Results are
// read back from ammunition counts, the controller's state, the animator and the scene objects a
// shot leaves behind, found by name. Each test lays the ground and spawns the armed rig before it
// touches a weapon, since the weapons belong to that rig. This helper wants all four components
// finite, because one NaN is enough to spoil a rotation.
bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

TEST_F(WeaponScene, ArmedRigHoldsFourWeaponsPutAway) {
    flatGround();
    spawnArmed();
    ASSERT_EQ(player->Weapons.size(), 4u);
    // The slot index and WeaponSwitchID must agree, as the other tests compare WeaponID with the
    // index given to gun().
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(gun(i).object().activeSelf()) << i;
        EXPECT_EQ(gun(i).object().layer(), 0);
        EXPECT_EQ(gun(i).WeaponSwitchID, i);
    }
    // -1 is the WeaponID of bare hands, one below the first slot.
    EXPECT_EQ(player->WeaponID, -1);
    EXPECT_FALSE(player->IsArmed);
    EXPECT_TRUE(player->WeaponPositions);
}

TEST_F(WeaponScene, SwitchingCyclesPastLockedWeapons) {
    struct Case {
        std::vector<bool> unlocked;
        bool forward;
        std::vector<int> ids;  // WeaponID after each switch
    };
    // With only 0 and 2 unlocked, forward from -1 gives 0, passes over 1 to reach 2, then passes
    // over 3 and wraps to bare hands at -1. With nothing unlocked each switch ends at -1 again.
    const std::vector<Case> cases = {
        {{false, true, false, false}, true, {1, -1, 1, -1}},
        {{true, true, true, true}, true, {0, 1, 2, 3, -1, 0}},
        {{true, false, true, false}, true, {0, 2, -1}},
        {{true, true, true, true}, false, {-1, -1}},  // backward from bare hands stays there
        {{false, false, false, false}, true, {-1, -1}},
    };
    flatGround();
    spawnArmed();
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            gun(i).Unlocked = c.unlocked[i];
        // Each case starts from bare hands. Going backward is sure to end there because it stops
        // at -1 instead of wrapping round to the last weapon.
        while (player->WeaponID != -1)
            player->_PreviousWeapon();
        for (int expected : c.ids) {
            if (c.forward)
                player->_NextWeapon();
            else
                player->_PreviousWeapon();
            EXPECT_EQ(player->WeaponID, expected);
            int active = 0;
            // activeSelf() counts as 0 or 1, so the sum catches an old weapon left out next to the
            // new one.
            for (int i = 0; i < 4; ++i)
                active += gun(i).object().activeSelf();
            EXPECT_EQ(active, expected == -1 ? 0 : 1) << "exactly one weapon out while armed";
            EXPECT_EQ(player->WeaponInUse.get(), expected == -1 ? nullptr : &gun(expected));
            EXPECT_EQ(player->InverseKinematics, expected != -1);
        }
    }
    // Backward from the last weapon walks down to bare hands.
    for (int i = 0; i < 4; ++i)
        gun(i).Unlocked = i != 1;
    // Only weapon 1 is locked here, so the way down from 3 is 2, then 0, then -1.
    while (player->WeaponID != 3)
        player->_NextWeapon();
    player->_PreviousWeapon();
    EXPECT_EQ(player->WeaponID, 2);
    player->_PreviousWeapon();
    EXPECT_EQ(player->WeaponID, 0);
    player->_PreviousWeapon();
    EXPECT_EQ(player->WeaponID, -1);
}

TEST_F(WeaponScene, ScrollWheelStopsAtBothEnds) {
    flatGround();
    spawnArmed();
    for (int i = 0; i < 4; ++i)
        gun(i).Unlocked = true;
    input->queue(InputEvent::wheel(-1));
    step();
    EXPECT_EQ(player->WeaponID, -1) << "no backward scroll from bare hands";
    // The repeated 3 is the check of the upper end: a fifth notch forward leaves the last weapon
    // in hand.
    for (int want : {0, 1, 2, 3, 3}) {
        input->queue(InputEvent::wheel(1));
        step(4);
        EXPECT_EQ(player->WeaponID, want) << "no forward scroll past the last weapon";
    }
    // Likewise the second -1 shows that a notch back from bare hands does not wrap to weapon 3.
    for (int want : {2, 1, 0, -1, -1}) {
        input->queue(InputEvent::wheel(-1));
        step(4);
        EXPECT_EQ(player->WeaponID, want);
    }
    // The next button does go past the last weapon, to bare hands.
    while (player->WeaponID != 3)
        player->_NextWeapon();
    tap(Key::X);
    EXPECT_EQ(player->WeaponID, -1);
}

TEST_F(WeaponScene, SwitchRefusedWhileReloadingButAimingCleared) {
    flatGround();
    spawnArmed();
    select(Pistol);
    player->IsAiming = true;
    player->IsReloading = true;
    // The refused switch still has one effect: it drops the aim, while the pistol stays selected
    // and visible.
    player->_NextWeapon();
    EXPECT_EQ(player->WeaponID, Pistol);
    EXPECT_FALSE(player->IsAiming);
    EXPECT_TRUE(gun(Pistol).object().activeSelf());
}

TEST_F(WeaponScene, SpreadGrowsPerShotAndRecoversOverTime) {
    flatGround();
    spawnArmed();
    Weapon& w = select(Rifle);
    w.LossOfAccuracyPerShot = 1;
    w.Precision = 0.5f;
    w.ShotErrorProbability = 0;
    // Each shot adds LossOfAccuracyPerShot, here 1, so three shots in a row with no frame between
    // them to recover in give exactly 3.
    w.Shot();
    w.Shot();
    w.Shot();
    EXPECT_FLOAT_EQ(w.ShotErrorProbability, 3);
    EXPECT_EQ(w.BulletsAmounts, 27);
    // Halves roughly every 1.4 s at Precision 0.5.
    seconds(1.4);
    // The loss is proportional to what is left, so equal times halve it: 3 to 1.5 to 0.75. Decay
    // at a rate of 0.5 per second halves in ln 2 / 0.5, about 1.39 s, hence the 1.4 s steps.
    EXPECT_NEAR(w.ShotErrorProbability, 1.5f, 0.05f);
    seconds(1.4);
    EXPECT_NEAR(w.ShotErrorProbability, 0.75f, 0.05f);

    Weapon& s = select(Shotgun);
    s.LossOfAccuracyPerShot = 1;
    s.ShotErrorProbability = 0;
    // Pellets are counted as a difference, so that only those of this one shot matter.
    const int before = count("Pellet");
    s.Shot();
    EXPECT_FLOAT_EQ(s.ShotErrorProbability, 30) << "six pellets widen it by 5 L each";
    EXPECT_EQ(count("Pellet") - before, 6);
}

TEST_F(WeaponScene, ShotWithoutHitFliesAlongTheCamera) {
    flatGround();
    spawnArmed();
    Weapon& w = select(Pistol);
    // Look up into the empty sky.
    camera().setRotation(Quat::euler(-20, 30, 0));
    const Vec3 camForward = camera().forward();
    // Zero spread takes the random error out of the shot; the tight direction tolerances below
    // depend on it.
    w.ShotErrorProbability = 0;
    w.Shot();
    grit::SceneObject* b = find("PistolBullet");
    ASSERT_NE(b, nullptr);
    Bullet* bullet = b->getComponent<Bullet>();
    EXPECT_FALSE(bullet->hasFinalPoint());
    EXPECT_NEAR((b->forward() - camForward).length(), 0, 1e-4f);
    const Vec3 start = b->position();
    EXPECT_NEAR((start - w.Shoot_Position->position()).length(), 0, 1e-4f) << "from the muzzle";
    // 16 frames of 1/64 s are a quarter of a second, so passing 5 units needs more than 20 units
    // per second.
    step(16);
    ASSERT_EQ(find("PistolBullet"), b);
    const Vec3 travelled = b->position() - start;
    EXPECT_GT(travelled.length(), 5);
    EXPECT_NEAR((travelled.normalized() - camForward).length(), 0, 1e-3f);
    EXPECT_EQ(find("MuzzleFlash")->parent(), &w.object());
    seconds(10);
    EXPECT_EQ(find("PistolBullet"), nullptr) << "gone after 10 s";
    EXPECT_EQ(find("MuzzleFlash"), nullptr);
}

TEST_F(WeaponScene, ShotAtAWallAimsTheProjectileAtTheHitPoint) {
    flatGround();
    box("Wall", {0, 1.5f, 12}, {10, 3, 1}, kWalls);
    spawnArmed();
    Weapon& w = select(Rifle);
    camera().setRotation(Quat{});
    w.ShotErrorProbability = 0;
    w.Shot();
    grit::SceneObject* b = find("RifleBullet");
    ASSERT_NE(b, nullptr);
    Bullet* bullet = b->getComponent<Bullet>();
    ASSERT_TRUE(bullet->hasFinalPoint());
    // The wall is centred at z = 12 and 1 deep, so its near face is at 11.5 and points back along
    // -z.
    EXPECT_NEAR(bullet->FinalPoint.z, 11.5f, 1e-3f);
    EXPECT_NEAR(bullet->DestroyBulletRotation.z, -1, 1e-4f);
    // The muzzle is not where the camera is, so the bullet's direction is measured from its own
    // position to the hit point, not against the camera's forward.
    const Vec3 toAim = (bullet->FinalPoint - b->position()).normalized();
    EXPECT_NEAR((b->forward() - toAim).length(), 0, 1e-3f) << "the muzzle looked at the hit";
    EXPECT_EQ(count("BulletCase"), 1) << "automatic weapons throw the case at once";
    step(20);
    EXPECT_EQ(find("RifleBullet"), nullptr);
    grit::SceneObject* hole = find("BulletHole");
    ASSERT_NE(hole, nullptr);
    EXPECT_EQ(hole->parent()->name(), "Wall");
    EXPECT_NE(find("Impact"), nullptr);
}

TEST_F(WeaponScene, ReloadFollowsTheMagazineArithmetic) {
    struct Case {
        int magazine, size, reserve;
        int wantMagazine, wantReserve;
    };
    // A reload swaps the whole magazine. From 3 of 10 with 12 in reserve it fills to 10 and takes
    // 10, leaving 2. With only 7 in reserve those 7 become the magazine, and the 3 that were in it
    // are lost.
    const Case cases[] = {
        {3, 10, 12, 10, 2},  // the three left are not returned to the reserve
        {3, 10, 7, 7, 0},   {0, 10, 10, 10, 0}, {10, 10, 5, 10, 5},  // full: nothing happens
        {0, 10, 0, 0, 0},
    };
    flatGround();
    spawnArmed();
    Weapon& w = select(Pistol);
    for (const Case& c : cases) {
        w.BulletsAmounts = c.magazine;
        w.BulletsPerMagazine = c.size;
        w.TotalBullets = c.reserve;
        w.Reload();
        EXPECT_EQ(w.BulletsAmounts, c.wantMagazine);
        EXPECT_EQ(w.TotalBullets, c.wantReserve);
    }
    // Through the controller: the command starts it, the clip's event finishes it.
    w.BulletsPerMagazine = 12;
    w.BulletsAmounts = 3;
    w.TotalBullets = 20;
    tap(Key::R);
    EXPECT_TRUE(player->IsReloading);
    // Called by hand in place of the clip's event, so the result does not wait for the animation.
    // The full 12 come off the reserve, 20 - 12 = 8, although 3 rounds were still loaded.
    player->reload();
    EXPECT_FALSE(player->IsReloading);
    EXPECT_EQ(w.BulletsAmounts, 12);
    EXPECT_EQ(w.TotalBullets, 8);
    player->reload();  // a second event without a command does nothing
    EXPECT_EQ(w.TotalBullets, 8);
}

TEST_F(WeaponScene, EmptyMagazineReloadsWhileTheTriggerIsHeld) {
    flatGround();
    spawnArmed();
    Weapon& w = select(Pistol);
    w.BulletsAmounts = 0;
    w.TotalBullets = 0;
    input->queue(
        InputEvent::mouseButton(EventType::MouseDown, grit::input::MouseButton::Left, 0, 0));
    step(10);
    EXPECT_FALSE(player->IsReloading) << "no reserve: nothing fires, nothing reloads";
    EXPECT_FALSE(player->CanShoot);
    EXPECT_EQ(count("PistolBullet"), 0);
    // The button is still down from before, so the reload has to start from the held trigger
    // without a new press.
    w.TotalBullets = 30;
    step(2);
    EXPECT_TRUE(player->IsReloading);
    // Released before the reload ends, so that the refilled pistol does not fire and upset the
    // counts: 12 loaded, 30 - 12 = 18 in reserve.
    input->queue(InputEvent::mouseButton(EventType::MouseUp, grit::input::MouseButton::Left, 0, 0));
    seconds(2.5);  // the reload clip raises its event
    EXPECT_FALSE(player->IsReloading);
    EXPECT_EQ(w.BulletsAmounts, 12);
    EXPECT_EQ(w.TotalBullets, 18);
}

TEST_F(WeaponScene, BoltActionPullsTheBoltOnceAndThrowsTheCaseFromTheClip) {
    flatGround();
    spawnArmed();
    Weapon& w = select(Sniper);
    ASSERT_GT(player->weightIK(), 0.7f);
    grit::Animator& a = *player->anim;
    EXPECT_EQ(a.getInt("weaponkind"), 3) << "the armed layer aims a bolt-action";
    input->queue(
        InputEvent::mouseButton(EventType::MouseDown, grit::input::MouseButton::Left, 0, 0));
    step();
    EXPECT_EQ(w.BulletsAmounts, 4);
    EXPECT_TRUE(w.IsShooted);
    EXPECT_EQ(count("BulletCase"), 0) << "no case at the shot itself";
    step(3);
    EXPECT_EQ(w.BulletsAmounts, 4) << "held trigger waits for the fire rate";
    input->queue(InputEvent::mouseButton(EventType::MouseUp, grit::input::MouseButton::Left, 0, 0));
    bool pulled = false;
    int cases = 0;
    // Waits at most 64 frames, one second, and stops at the first case.
    for (int i = 0; i < 64 && !cases; ++i) {
        step();
        // Remembered across frames, since the state may be over by the time the loop ends.
        pulled = pulled || a.currentState(1).name == "PullBolt";
        cases = count("BulletCase");
    }
    EXPECT_TRUE(pulled);
    EXPECT_EQ(cases, 1) << "the bolt clip's event threw the case";
}

TEST_F(WeaponScene, BrokenWeaponSetUpsAreSkipped) {
    flatGround();
    spawnArmed();
    grit::LogCapture log;
    // A case template but no slide to throw it from: no case, one warning.
    Weapon& p = select(Pistol);
    p.GunSlider = nullptr;
    p.Shot();
    p.Shot();
    EXPECT_EQ(count("BulletCase"), 0);
    EXPECT_EQ(log.count("no slide"), 1);
    // A weapon slot whose weapon is gone is passed over like a locked one.
    engine.destroy(gun(Rifle).object());
    // The destroyed weapon's slot stays in the list and reads as empty after a frame. The slots
    // behind it keep their indices, so the shotgun is still found under its own ID.
    step();
    EXPECT_FALSE(player->Weapons[Rifle]);
    player->_NextWeapon();
    EXPECT_EQ(player->WeaponID, Shotgun);
    EXPECT_EQ(player->WeaponInUse.get(), &gun(Shotgun));
    player->_PreviousWeapon();
    EXPECT_EQ(player->WeaponID, Pistol);
}

TEST_F(WeaponScene, NoisyRotationsAreRenormalisedOrFallBack) {
    const Quat cam = Quat::euler(10, 40, 0);
    struct Case {
        Quat noise;
        bool fallsBack;
    };
    // The noise is added to the camera's rotation and the sum brought back to unit length. A sum
    // of zero has no length to divide by, and one of about 1e-7 is too short to give a direction,
    // so both return the camera's rotation.
    const Case cases[] = {
        {{0, 0, 0, 0}, false},
        {{0.3f, -0.2f, 0.1f, 0.4f}, false},
        {{-cam.x, -cam.y, -cam.z, -cam.w}, true},  // cancels out to nothing
        {{-cam.x + 1e-7f, -cam.y, -cam.z, -cam.w}, true},
    };
    for (const Case& c : cases) {
        const Quat q = Weapon::noisyRotation(cam, c.noise);
        ASSERT_TRUE(finite(q));
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1, 1e-4f);
        if (c.fallsBack) {
            // Compares where the two rotations point, not their components, because q and -q are
            // the same rotation.
            EXPECT_NEAR((q * Vec3::forward() - cam * Vec3::forward()).length(), 0, 1e-5f);
        }
    }
    // Huge spread and pellets that hit nothing still give finite projectiles.
    flatGround();
    spawnArmed();
    camera().setRotation(Quat::euler(-30, 0, 0));
    Weapon& s = select(Shotgun);
    s.LossOfAccuracyPerShot = 1e6f;
    s.Shot();
    Weapon& r = select(Rifle);
    // Squaring a number this large overflows a float, whose limit is about 3.4e38, so a plain
    // normalisation would break down here.
    r.ShotErrorProbability = 1e30f;
    r.Shot();
    step(4);
    // Looks at every object in the scene, not just the projectiles, so a bad value passed on to a
    // parent or child is caught too.
    for (const auto& o : engine.objects()) {
        ASSERT_TRUE(finite(o->rotation())) << o->path();
        // One check covers all three coordinates, as a NaN or infinity in any of them carries into
        // the squared length.
        ASSERT_TRUE(std::isfinite(o->position().lengthSquared())) << o->path();
    }
}

}  // namespace
}  // namespace game::test
