// The vehicle controller: torques, steering, the speed limit, levelling and overturn recovery,
// the anti-roll bar, the motorcycle's lean and the crash kill.
#include <cmath>

#include "tests/game/vehicles/vehicle_fixture.h"

namespace game::test {
namespace {

using grit::LogCapture;

// Feeds fixed input to a car or motorcycle rig and checks the wheel torques, steering angles,
// speed and rotation that the controller produces. Some tests call the controller's methods
// directly, so no physics comes between input and result; others step the engine and let the
// controller run in the frame loop. Input is read before the control step, the order control()
// keeps. The overturn, anti-roll and crash tests clear the scene and lay new ground between runs.
class VehicleControl : public VehicleScene {
  protected:
    /// One input frame and one control step, without simulating.
    void control(Vehicle& v) {
        v.InputController();
        v.VehicleControl();
    }
};

// The cases run in order on one car and depend on it: the motor torque is kept when both pedals
// are released, so the last case expects the 2000 left by the case before. Straight after half
// reverse it would be -1000.
TEST_F(VehicleControl, TorquePerWheelFollowsThrottleBrakeAndRelease) {
    flatGround();
    Rig r = car();
    step(8);
    Vehicle& v = *r.vehicle;
    v.IsOn = true;
    struct Case {
        const char* what;
        float throttle, brake;
        bool handbrake;
        float brakeTorque, motorTorque;
    };
    const Case cases[] = {
        {"full throttle", 1, 0, false, 0, 2000},
        {"handbrake whatever the throttle", 1, 0, true, 8000, 2000},
        {"half reverse", 0, 0.5f, false, 100, -1000},
        {"full throttle again", 1, 0, false, 0, 2000},
        {"released: the last torque stays, against the friction brake", 0, 0, false, 200, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        drive(v, c.throttle, 0, c.handbrake, c.brake);
        control(v);
        for (grit::WheelCollider* w : r.wheels) {
            EXPECT_FLOAT_EQ(w->brakeTorque, c.brakeTorque);
            EXPECT_FLOAT_EQ(w->motorTorque, c.motorTorque);
        }
    }

    // The wheels still carry the motor torque of 2000 from the last case, so the checks below show
    // that switching off changes the brake and leaves the motor value as it was.
    v.IsOn = false;
    drive(v, 0);
    control(v);
    for (grit::WheelCollider* w : r.wheels) {
        EXPECT_FLOAT_EQ(w->brakeTorque, 2000) << "parked: a quarter of the brake";
        EXPECT_FLOAT_EQ(w->motorTorque, 2000) << "and the motor left alone";
    }

    Rig b = bike({5, 0.4f, 0});
    step(2);
    b.vehicle->IsOn = true;
    drive(*b.vehicle, 1);
    control(*b.vehicle);
    drive(*b.vehicle, 0);
    control(*b.vehicle);
    for (grit::WheelCollider* w : b.wheels)
        EXPECT_FLOAT_EQ(w->motorTorque, 0) << "a motorcycle's torque follows the throttle to 0";
}

TEST_F(VehicleControl, SteeringMovesAtItsRateAndTheMotorcycleFrontEndsEachStepAtAFraction) {
    flatGround();
    Rig r = car();
    step(2);
    Vehicle& v = *r.vehicle;
    v.IsOn = true;
    // With f at 0.1 a front wheel covers a tenth of the remaining angle per step: first 45 * 0.1 =
    // 4.5 degrees, then 4.5 + 40.5 * 0.1 = 8.55.
    const float f = 5 * engine.time().fixedDeltaTime;  // 0.1 of the way per step
    drive(v, 0, 1);
    control(v);
    EXPECT_FLOAT_EQ(r.wheels[0]->steerAngle, 45 * f);
    control(v);
    EXPECT_FLOAT_EQ(r.wheels[1]->steerAngle, 45 * f + (45 - 45 * f) * f);
    EXPECT_FLOAT_EQ(r.wheels[2]->steerAngle, 0) << "rear wheels never steer";
    // Small inputs return towards their target four times as fast.
    r.wheels[0]->steerAngle = 0;
    drive(v, 0, 0.1f);
    control(v);
    EXPECT_FLOAT_EQ(r.wheels[0]->steerAngle, 4.5f * 4 * f);

    Rig b = bike({5, 0.4f, 0});
    step(2);
    b.vehicle->IsOn = true;
    drive(*b.vehicle, 1, 1);
    // Ten steps show that the fraction does not build up. Plain smoothing would have reached about
    // 45 * (1 - 0.9^10) = 29 degrees by now, while the front wheel ends at 4.5.
    for (int i = 0; i < 10; ++i)
        control(*b.vehicle);
    EXPECT_FLOAT_EQ(b.wheels[0]->steerAngle, f * 45) << "4.5 degrees at full steering";
}

TEST_F(VehicleControl, SpeedAboveTheLimitIsCutToExactlyTheLimit) {
    flatGround();
    Rig r = car();
    step(2);
    r.body->setVelocity({0, 0, 80});
    r.vehicle->VehicleControl();
    EXPECT_FLOAT_EQ(r.body->velocity().length(), 60);
    EXPECT_FLOAT_EQ(r.body->velocity().z, 60) << "direction kept";
}

// Touching the ground is needed to raise the flag, tilt alone keeps it up, and a roll within 45
// degrees to either side clears it.
TEST_F(VehicleControl, OverturnedCarIsTurnedBackOnlyWhileTiltedAndTouchingAtFirst) {
    flatGround();
    struct Case {
        const char* what;
        float roll;
        bool startOverturned;
        float height;
        bool overturned;
    };
    const Case cases[] = {
        {"on its roof, box on the ground", 175, false, 1.3f, true},
        {"on its side, box on the ground", 90, false, 0.3f, true},
        {"tilted in the air: not yet", 90, false, 8, false},
        {"tilted in the air, recovery under way", 90, true, 8, true},
        {"30 degrees: cleared", 30, true, 0.6f, false},
        {"-30 (330) is not tilted", -30, false, 0.6f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScene();
        flatGround();
        Rig r = car({0, c.height, 0}, Quat::euler(0, 0, c.roll));
        r.body->setKinematic(true);  // held still: only the controller turns it
        Vehicle& v = *r.vehicle;
        v.CheckOverturned = true;
        // The check box turns with the car. At roll 175 and height 1.3 its centre is at 1.3 + 1.3
        // * cos(175), about 0.005, so it meets the ground; at roll 90 and height 8 it stays at 8
        // and touches nothing.
        v.OverturnedCheckOfsset = {0, 1.3f, 0};
        v.OverturnedCheckScale = {0.9f, 0.5f, 2};
        v.IsOverturned = c.startOverturned;
        step();
        EXPECT_EQ(v.IsOverturned, c.overturned);
    }

    // Recovery: upright at the rate of 0.3 x frame time per frame (the air levelling adds 0.2).
    clearScene();
    flatGround();
    Rig r = car({0, 1.3f, 0}, Quat::euler(0, 0, 175));
    r.body->setKinematic(true);
    r.vehicle->CheckOverturned = true;
    r.vehicle->OverturnedCheckOfsset = {0, 1.3f, 0};
    r.vehicle->OverturnedCheckScale = {0.9f, 0.5f, 2};
    step();
    const Quat before = r.root->rotation();
    step();
    const float dt = static_cast<float>(grit::test::kDt);
    // Turns q a fraction t of the way towards having its up axis on world up. The correction is a
    // world-space turn, so it multiplies q from the left.
    auto level = [](Quat q, float t) {
        return grit::lerp(q, Quat::fromToRotation(q * Vec3::up(), Vec3::up()) * q, t);
    };
    // Two corrections fall in one frame, the air levelling first. With dt at 1/64 it takes
    // 0.003125 of the way, and the recovery then takes about 0.0047 of what is left.
    const Quat expected = level(level(before, dt * 0.2f), dt * 0.3f);
    EXPECT_LT(grit::angle(r.root->rotation(), expected), 0.01f);
    int frames = 0;
    while (std::fabs(roll(*r.root)) > 45 && frames < 64 * 60) {
        step();
        ++frames;
    }
    EXPECT_LT(frames, 64 * 60) << "it comes back over the 45 degree line";
    EXPECT_TRUE(r.vehicle->IsOverturned);
    // The frame that crosses 45 degrees still ends with the flag set; the next one sees the
    // smaller tilt and clears it.
    step();
    EXPECT_FALSE(r.vehicle->IsOverturned);
}

TEST_F(VehicleControl, AntiRollBarHoldsTheBodyFlatInATurnAndSkipsWheelsWithoutTravel) {
    // Returns the largest roll in a 256 frame run: about one second straight at full throttle,
    // then full steering. Only the turn is measured, so pulling away does not count.
    auto worstRoll = [&](float antiRoll) {
        clearScene();
        flatGround();
        Rig r = car();
        step(32);
        r.vehicle->AntiRoll = antiRoll;
        r.vehicle->TorqueForce = 400;
        float worst = 0;
        for (int i = 0; i < 64 * 4; ++i) {
            r.vehicle->IsOn = true;
            drive(*r.vehicle, 1, i > 64 ? 1.0f : 0.0f);
            step();
            if (i > 64) worst = std::max(worst, std::fabs(roll(*r.root)));
        }
        return worst;
    };
    const float free = worstRoll(0);
    const float barred = worstRoll(50000);
    EXPECT_GT(free, 1) << "a turn rolls the body";
    EXPECT_LT(barred, free * 0.7f) << "the bar takes a good part of it away";

    LogCapture logs;
    clearScene();
    flatGround();
    Rig r = car();
    step(32);
    // Dividing a compression by a travel of 0 would give infinity or NaN and spread into the
    // body's motion, hence the finite checks at the end. The four direct calls share one warning.
    r.wheels[0]->suspensionDistance = 0;
    r.body->setVelocity({});
    r.body->setAngularVelocity({});
    for (int i = 0; i < 4; ++i)
        r.vehicle->AntiOverturned();
    EXPECT_EQ(logs.count("has no suspension distance"), 1) << "warned once";
    step();
    EXPECT_TRUE(std::isfinite(r.body->velocity().y));
    EXPECT_TRUE(std::isfinite(r.root->position().y));
}

TEST_F(VehicleControl, MotorcycleLeansWithSpeedAndSteeringButNotOverALoop) {
    grit::SceneObject& ground = box("Ground", {0, -0.5f, 0}, {80, 1, 80});
    Rig b = bike();
    step(32);
    Vehicle& v = *b.vehicle;
    v.IsOn = true;
    auto leanFrames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            v.InputController();
            v.ControllMotorcycle();
        }
    };
    drive(v, 1, 1);
    b.body->setVelocity({});
    leanFrames(1);
    EXPECT_FLOAT_EQ(v.lean(), 0) << "standing still: no lean";
    b.body->setVelocity({0, 0, 8});
    leanFrames(300);
    EXPECT_NEAR(v.lean(), -30, 0.01f) << "full right leans to -30 degrees";
    EXPECT_NEAR(roll(*v.MotorcycleRotZ), -30, 0.05f);
    EXPECT_LT(b.root->right().y, -0.2f) << "the body follows the lean, to the right";

    ground.setTag("Loop");
    step();  // the ground probe sees the loop
    EXPECT_FALSE(v.ControllRotation);
    // One round is enough to tell a reset from smoothing, which would still be close to -30 here.
    leanFrames(1);
    EXPECT_FLOAT_EQ(v.lean(), 0) << "at once, not smoothed";
    leanFrames(20);
    EXPECT_FLOAT_EQ(v.lean(), 0) << "steering no longer leans it";
}

TEST_F(VehicleControl, HeadOnCrashAboveTheLimitKillsTheDriverReversingDoesNot) {
    struct Case {
        const char* what;
        float speed;  // along the car's forward; the wall stands on that side
        bool on, kill;
        bool dies;
    };
    const Case cases[] = {
        {"head on at 31.5", 31.5f, true, true, true},  {"head on at 25", 25, true, true, false},
        {"reversing at 40", -40, true, true, false},   {"nobody driving", 40, false, true, false},
        {"kill switched off", 40, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearScene();
        flatGround();
        spawnPlayer({20, 0, 0});
        Rig r = car();
        step(64);
        const float side = c.speed > 0 ? 1.0f : -1.0f;
        // The wall's near face is 2.7 m out and the hull ends at 2, a gap of about 0.7 m. Even the
        // slowest case, at 25, could cover 25 * 8 / 64 = 3.1 m in the eight frames, so the car
        // reaches the wall.
        box("Wall", {0, 1.5f, side * 3.2f}, {6, 3, 1}, kWalls);
        Vehicle& v = *r.vehicle;
        v.KillPlayerWhenHitsTooHard = c.kill;
        r.body->setVelocity({0, 0, c.speed});
        for (int i = 0; i < 8; ++i) {
            v.IsOn = c.on;
            step();
        }
        EXPECT_EQ(player->Health <= 0, c.dies);
    }

    clearScene();
    flatGround();
    LogCapture logs;
    Rig r = car();
    step(8);
    box("Wall", {0, 1.5f, 3.2f}, {6, 3, 1}, kWalls);
    r.vehicle->KillPlayerWhenHitsTooHard = true;
    r.body->setVelocity({0, 0, 40});
    for (int i = 0; i < 8; ++i) {
        r.vehicle->IsOn = true;
        step();
    }
    EXPECT_EQ(logs.count("a hard crash with no player"), 1);
}

}  // namespace
}  // namespace game::test
