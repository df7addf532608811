// The player's side of vehicles and contacts: getting in, driving, getting out beside the
// door, the camera behind the vehicle, ground weapons, dead and ragdoll zones.
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/math/math.h"
#include "game/player/advanced_ragdoll_controller.h"
#include "game/player/weapon.h"
#include "tests/game/vehicles/vehicle_fixture.h"

namespace game::test {
namespace {

using grit::LogCapture;

// Sets up the player, ground weapons and an armed variant for the contact tests. Triggers are
// noticed during steps, so the tests move an object, step a few times and only then press the key
// or check a flag.
class Driving : public VehicleScene {
  protected:
    // Looked up on each call, because a test may clear the scene and spawn another player. One
    // must have been spawned first.
    grit::CapsuleCollider& capsule() {
        return *player->object().getComponent<grit::CapsuleCollider>();
    }
    /// A weapon lying on the ground, in a trigger volume tagged "Weapon".
    grit::SceneObject& groundWeapon(Vec3 at, int id, int rounds, bool withWeapon = true) {
        // The engine owns the object. Tests keep a Ref to it, which turns false once the pick-up
        // destroys it. Without withWeapon the volume keeps its tag but has no Weapon, and id and
        // rounds go unused.
        grit::SceneObject& o = engine.createObject("GroundWeapon");
        o.setPosition(at);
        o.setTag("Weapon");
        o.setLayer(kTriggerLayer);
        auto& s = o.addComponent<grit::SphereCollider>();
        s.setRadius(1);
        s.setTrigger(true);
        if (withWeapon) {
            Weapon& w = o.addComponent<Weapon>();
            w.WeaponSwitchID = id;
            w.BulletsAmounts = rounds;
        }
        return o;
    }
    // Refreshes player and cam, which the fixture's helpers read. findFirst takes whichever it
    // meets first, so clear any earlier player before calling this.
    ThirdPersonController& spawnArmed(Vec3 at) {
        content->instantiate("templates/player_armed.json", at, Quat{});
        player = engine.findFirst<ThirdPersonController>();
        cam = engine.findFirst<CamPivotController>();
        step(8);
        return *player;
    }
};

TEST_F(Driving, GetInDriveAndGetOutBesideTheDoorWithoutReenteringTheArea) {
    flatGround();
    // Eight metres to the left of the car, outside its entry area, so the first press has nothing
    // to act on.
    spawnPlayer({-8, 0, 0});
    Rig r = car();
    step(32);
    tap(Key::E);
    step(2);
    EXPECT_FALSE(player->IsDriving) << "outside any vehicle area the button does nothing";

    player->object().setPosition({-2, 0, 0});  // walks up to the driver's door
    step(4);
    EXPECT_TRUE(player->ToEnterVehicle);
    EXPECT_EQ(player->VehicleInArea.get(), r.vehicle);

    tap(Key::E);
    step(2);
    ASSERT_TRUE(player->IsDriving);
    EXPECT_FALSE(player->ToEnterVehicle);
    EXPECT_TRUE(r.vehicle->IsOn);
    EXPECT_TRUE(capsule().isTrigger()) << "a passenger that collides with nothing";
    EXPECT_FALSE(body().useGravity());
    EXPECT_TRUE(player->anim->getBool("driving"));
    // The tolerance is a tenth of a millimetre: the driver must sit exactly on the seat, here at
    // rest and again after the drive.
    EXPECT_LT(distance(position(), r.vehicle->PlayerLocation->position()), 1e-4f);

    keyDown(Key::W);
    seconds(2);
    keyUp(Key::W);
    EXPECT_GT(r.root->position().z, 3) << "the player's keys drive the car";
    EXPECT_LT(distance(position(), r.vehicle->PlayerLocation->position()), 1e-4f)
        << "the driver stays on the seat";
    seconds(3);  // rolls to a stop on the friction brake

    tap(Key::E);
    EXPECT_FALSE(player->IsDriving);
    // The way out is 1.2 m to the left of the vehicle's origin, measured along the player's own
    // right axis. It is checked before further steps can move him, and kept for the return below.
    const Vec3 door = r.root->position() - player->object().right() * 1.2f;
    EXPECT_LT(distance(position(), door), 1e-3f) << "out on the left side";
    step(2);
    EXPECT_FALSE(r.vehicle->IsOn);
    EXPECT_FALSE(capsule().isTrigger());
    EXPECT_TRUE(body().useGravity());
    // Sixteen more steps inside the area give a stale trigger flag time to offer the vehicle again
    // by mistake.
    step(16);
    EXPECT_EQ(player->VehicleInArea.get(), r.vehicle) << "still standing in the area";
    EXPECT_FALSE(player->ToEnterVehicle) << "no new enter from the trigger flag or the move";

    // Ten metres off clears VehicleInArea. Coming back to the same spot is then a real entry, the
    // only thing that should renew the offer.
    player->object().setPosition(r.root->position() + Vec3{-10, 0, 0});
    step(4);
    EXPECT_EQ(player->VehicleInArea.get(), nullptr);
    player->object().setPosition(door);
    step(4);
    EXPECT_TRUE(player->ToEnterVehicle) << "entering again offers the vehicle again";
}

TEST_F(Driving, DriverKilledByACrashStepsOutAndTheVehicleStopsTakingInput) {
    flatGround();
    spawnPlayer({-2, 0, 0});
    Rig r = car();
    step(32);
    tap(Key::E);
    step(2);
    ASSERT_TRUE(player->IsDriving);
    // Only the health is set. The player's own update has to turn that into death, leave the seat
    // and switch the vehicle off within two steps.
    player->Health = 0;
    step(2);
    EXPECT_TRUE(player->IsDead);
    EXPECT_FALSE(player->IsDriving);
    EXPECT_FALSE(r.vehicle->IsOn);
    EXPECT_GT(distance(position(), r.vehicle->PlayerLocation->position()), 0.5f)
        << "beside the vehicle, not inside it";
}

TEST_F(Driving, CameraFollowsTheVehicleAndTurnsBehindItAfterThreeSecondsWithoutLook) {
    flatGround();
    spawnPlayer({-2, 0, 0});
    Rig r = car({0, 0.4f, 0}, Quat::euler(0, 90, 0));  // facing +x, the camera looks along +z
    step(32);
    cam->Y_adjustDriving = 1.5f;
    // Switched off here so that the check for true further down can only pass if the idle time
    // turned it back on.
    cam->VehicleCameraAutoRotation = false;  // the shipped rig starts with it on
    tap(Key::E);
    step(64);
    ASSERT_TRUE(player->IsDriving);
    const grit::SceneObject& pivot = cam->object();
    // The pivot sits 1.5 m above the vehicle and 1 m ahead of it. For a car at (0, 0.4, 0) facing
    // +x that is (1, 1.9, 0).
    const Vec3 target = r.root->position() + Vec3::up() * 1.5f + r.root->forward() * 1.0f;
    EXPECT_LT(distance(pivot.position(), target), 0.05f) << "the pivot follows the vehicle";
    // Y_adjustDriving counts twice: once in the pivot's height above, and again here along the
    // pivot's own up axis.
    const Vec3 camera = pivot.position() - pivot.forward() * cam->DistanceCarDriving +
                        pivot.up() * cam->Y_adjustDriving;
    EXPECT_LT(distance(cam->mCamera->object().position(), camera), 0.05f);

    const float heading = r.root->rotation().eulerAngles().y;
    // deltaAngle takes the short way round, so headings either side of 360 degrees compare
    // correctly. The car faces 90 and the camera started near 0, so an early turn would bring the
    // gap under 45.
    EXPECT_GT(std::fabs(grit::deltaAngle(cam->rotY, heading)), 45) << "not turned yet";
    seconds(1.5);  // 2.5 s since getting in
    EXPECT_FALSE(cam->VehicleCameraAutoRotation);
    // Brings the total to about 6 s: past the three-second wait, with time left for the camera to
    // swing round.
    seconds(3.5);
    EXPECT_TRUE(cam->VehicleCameraAutoRotation);
    EXPECT_LT(std::fabs(grit::deltaAngle(cam->rotY, heading)), 2) << "behind the car now";

    input->queue(InputEvent::mouseMove(0, 0, 30, 0));
    step();
    EXPECT_FALSE(cam->VehicleCameraAutoRotation) << "looking around takes the camera back";
}

TEST_F(Driving, GroundWeaponIsTakenOncePerPressWhateverTheStepsOfTheFrame) {
    flatGround();
    ThirdPersonController& p = spawnArmed({});
    // Index 1 matches the id given to the ground weapon, which is how the pick-up finds the weapon
    // to fill.
    Weapon& rifle = *p.Weapons[1];
    const int reserve = rifle.TotalBullets;
    grit::Ref<grit::SceneObject> ground = &groundWeapon({0, 0.5f, 0.5f}, 1, 12);
    step(4);
    EXPECT_TRUE(p.ToPickupWeapon);

    // The press lands in a frame that runs no fixed step.
    engine.setTimeScale(0);
    // With time stopped, the frame relies on the trigger flag set by the earlier steps, so the
    // press must be handled per frame. A pick-up read only in the fixed step would miss it.
    keyDown(Key::E);
    step();
    keyUp(Key::E);
    engine.setTimeScale(1);
    EXPECT_EQ(rifle.TotalBullets, reserve + 12);
    EXPECT_TRUE(rifle.Unlocked);
    EXPECT_FALSE(p.ToPickupWeapon);
    EXPECT_FALSE(ground) << "gone with the frame";

    // A second copy, the press in a frame of three fixed steps.
    grit::Ref<grit::SceneObject> again = &groundWeapon({0, 0.5f, 0.5f}, 1, 12);
    step(4);
    keyDown(Key::E);
    // 0.06 s holds three fixed steps of 0.02 s. Adding the rounds in each one would give 36 more
    // instead of 12, and the total below would be reserve + 48 rather than reserve + 24.
    engine.step(0.06);
    keyUp(Key::E);
    step(4);
    EXPECT_EQ(rifle.TotalBullets, reserve + 24) << "added once, not once per step";
    EXPECT_FALSE(again);
}

TEST_F(Driving, PickUpsThatNameNoWeaponWarnAndLeaveTheGroundAlone) {
    flatGround();
    struct Case {
        const char* what;
        bool armed;
        int id;
        bool withWeapon;
        const char* warning;
    };
    // The cases cover a player with no weapons at all, an id below the valid range, and a tagged
    // object with no Weapon on it, whose id of 0 is never used.
    const Case cases[] = {
        {"no weapons on the player", false, 2, true,
         "The Third Person Controller does not yet have any weapons registered to the ID:2 don't "
         "you forget to link any existing weapons within the hand of the third person controller "
         "with this ID?"},
        {"a negative id", true, -1, true, "WeaponSwitchID -1 names no weapon"},
        {"tagged but no weapon", true, 0, false, "holds no Weapon to pick up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScene();
        flatGround();
        if (c.armed)
            spawnArmed({});
        else
            spawnPlayer({});
        grit::Ref<grit::SceneObject> ground = &groundWeapon({0, 0.5f, 0.5f}, c.id, 9, c.withWeapon);
        // Capturing starts after the spawns, so only messages from the contact and the presses are
        // searched.
        LogCapture logs;
        step(4);
        tap(Key::E);
        step(2);
        // The second press, with the object still there, is what puts the single warning to the
        // test.
        tap(Key::E);
        step(2);
        EXPECT_TRUE(ground) << "left on the ground";
        EXPECT_TRUE(logs.contains(grit::LogLevel::Warning, c.warning));
        // Together with the check above, at most one means exactly one. The unarmed player is left
        // out, so his message may repeat.
        if (c.armed) {
            EXPECT_LE(logs.count(c.warning), 1) << "warned once";
        }
    }
}

TEST_F(Driving, DeadZonesKillAndRagdollZonesThrowTheBodyOnEntryAndOnContact) {
    using RagdollState = AdvancedRagdollController::RagdollState;
    struct Case {
        const char* tag;
        bool trigger;
        bool withRagdoll;
        const char* line;  // null: nothing is logged
    };
    const Case cases[] = {{"DeadZone", true, true, "Killed by Dead Zone"},
                          {"DeadZone", false, true, "Killed by Dead Zone"},
                          {"RagdollZone", true, true, "Ragdolled"},
                          {"RagdollZone", false, true, "Ragdolled"},
                          {"RagdollZone", true, false, nullptr}};
    // Each case starts from an empty scene, so a player killed or thrown by one zone cannot affect
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + (c.trigger ? " volume" : " solid") +
                     (c.withRagdoll ? "" : " without a ragdoll"));
        clearScene();
        flatGround();
        LogCapture logs;
        // Removes the ragdoll component before the zone exists, so the player meets the zone
        // already without it.
        auto dropRagdoll = [&] {
            if (!c.withRagdoll)
                engine.destroy(*player->object().getComponent<AdvancedRagdollController>());
        };
        if (c.trigger) {
            spawnPlayer({}, 1);
            dropRagdoll();
            step(7);
            // The volume spans z from 1 to 2, in the path of a player walking along +z from the
            // origin. It becomes a trigger before the next step, so it never blocks him as a
            // solid.
            box("Zone", {0, 0.5f, 1.5f}, {2, 1, 1}, kTerrain, {}, c.tag)
                .getComponent<grit::BoxCollider>()
                ->setTrigger(true);
            keyDown(Key::W);
            seconds(1.5);
            keyUp(Key::W);
        } else {
            // The solid zone's top is at 0.2 m and the player falls from 1.5 m, so the effect has
            // to come from the contact on landing instead of a trigger entry.
            box("Zone", {0, 0.1f, 0}, {2, 0.2f, 2}, kTerrain, {}, c.tag);
            spawnPlayer({0, 1.5f, 0}, 64);  // lands on it
        }
        const bool deadly = std::string(c.tag) == "DeadZone";
        EXPECT_EQ(player->IsDead, deadly);
        if (c.line) {
            EXPECT_TRUE(logs.contains(grit::LogLevel::Info, c.line));
        } else {
            // Searches every log level, since without a ragdoll the zone must not report a throw
            // at all.
            EXPECT_FALSE(logs.contains("Ragdolled"));
        }
        const auto* r = player->object().getComponent<AdvancedRagdollController>();
        // The pointer is null in the case without a ragdoll, so its state is read only where the
        // component was kept. Dead zones are checked by IsDead alone, whatever the ragdoll does.
        if (!deadly && c.withRagdoll) {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->State, RagdollState::Ragdolled);
            EXPECT_TRUE(r->RagdollEnabled);
            EXPECT_FLOAT_EQ(player->Health, 100) << "thrown, not hurt";
        }
    }
}

}  // namespace
}  // namespace game::test
