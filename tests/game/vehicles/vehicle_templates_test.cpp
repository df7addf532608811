// The shipped car and motorcycle: they rest on their wheels and drive, brake, corner and climb
// as a player expects, and their rig is complete.
#include <cmath>

#include "engine/math/math.h"
#include "game/vehicles/vehicle_trigger.h"
#include "tests/game/vehicles/vehicle_fixture.h"

namespace game::test {
namespace {

// Spawns the shipped vehicle templates on flat ground and measures them from outside, through
// position, forward speed and tilt. The first test only inspects the parts and tags of each rig;
// the other two drive. Driving goes through driveFor, which repeats the commands before every
// step, and the loops call it one step at a time so that they can watch a value and stop on it.
// Each vehicle is first left to settle on its wheels before it is measured or driven.
class VehicleTemplates : public VehicleScene {
  protected:
    Rig spawn(const char* path, Vec3 at, float yaw = 0) {
        // A template that cannot be instantiated gives back the untouched Rig, before the
        // component lookups that would go through a null object.
        grit::SceneObject* o = content->instantiate(path, at, Quat::euler(0, yaw, 0));
        Rig r;
        if (!o) return r;
        r.root = o;
        r.vehicle = o->getComponent<Vehicle>();
        r.body = o->getComponent<grit::Body>();
        for (auto& w : r.vehicle->WheelColliders)
            r.wheels.push_back(w.get());
        return r;
    }
    // The box is 1 m thick with its centre at -0.5, which puts the road surface at y = 0.
    void bigGround() { box("Ground", {0, -0.5f, 0}, {1000, 1, 1000}); }
    // Only the part of the velocity along the vehicle's nose counts: a sideways slide adds nothing
    // and rolling backwards is negative.
    static float speed(const Rig& r) { return dot(r.body->velocity(), r.root->forward()); }
    /// Drives with these commands for `seconds`, as a driver sets IsOn every frame.
    void driveFor(Rig& r, double seconds, float throttle, float steer = 0, bool handbrake = false,
                  float brake = 0) {
        // There are 64 steps to a second. A call with 1.0 / 64 makes exactly one step, since that
        // fraction is exact in binary and the cast has nothing to cut off.
        const int n = static_cast<int>(seconds * 64);
        for (int i = 0; i < n; ++i) {
            r.vehicle->IsOn = true;
            drive(*r.vehicle, throttle, steer, handbrake, brake);
            step();
        }
    }
};

TEST_F(VehicleTemplates, RigsAreCompleteAndTaggedForTheLevelScripts) {
    struct Case {
        const char* path;
        Vehicle::VehicleType type;
        size_t wheels;
    };
    const Case cases[] = {
        {"templates/vehicles/car.json", Vehicle::VehicleType::Car, 4},
        {"templates/vehicles/car_blue.json", Vehicle::VehicleType::Car, 4},
        {"templates/vehicles/motorcycle.json", Vehicle::VehicleType::Motorcycle, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        clearScene();
        Rig r = spawn(c.path, {});
        ASSERT_TRUE(r.vehicle);
        const Vehicle& v = *r.vehicle;
        EXPECT_EQ(v.TypeOfVehicle, c.type);
        EXPECT_EQ(r.root->tag(), "Vehicle") << "the stunt gate and the enemies know it by this";
        EXPECT_EQ(r.root->layer(), kVehicleLayer);
        EXPECT_TRUE(r.root->getComponent<VehicleTrigger>());
        EXPECT_EQ(v.WheelColliders.size(), c.wheels);
        EXPECT_EQ(v.Wheels.size(), c.wheels);
        for (const auto* ref : {&v.PlayerLocation, &v.LeftHandPositionIK, &v.RightHandPositionIK,
                                &v.LeftFootPositionIK, &v.RightFootPositionIK,
                                &v.CenterOfMassPosition, &v.VehicleMesh, &v.SteeringWheel})
            EXPECT_TRUE(*ref);
        // Only direct children are searched, so the area has to sit right under the root.
        grit::SceneObject* area = nullptr;
        for (grit::SceneObject* child : r.root->children())
            if (child->compareTag("VehicleArea")) area = child;
        ASSERT_TRUE(area);
        EXPECT_TRUE(area->getComponent<grit::BoxCollider>()->isTrigger());
        EXPECT_EQ(area->getComponentInParent<Vehicle>(), r.vehicle);
        // The root already carries the "Vehicle" tag, so a car's second tag sits on a child; the
        // motorcycle must have no such child.
        bool carTag = false;
        for (grit::SceneObject* child : r.root->children())
            carTag = carTag || child->compareTag("Car");
        EXPECT_EQ(carTag, c.type == Vehicle::VehicleType::Car)
            << "cars count at checkpoints and hold-outs";
        if (c.type == Vehicle::VehicleType::Motorcycle) {
            EXPECT_TRUE(v.MotorcycleBodyPivot && v.MotorcycleRotZ);
            EXPECT_EQ(v.MotorcycleRotZ->parent(), v.MotorcycleBodyPivot.get());
        }
    }
}

TEST_F(VehicleTemplates, CarAcceleratesBrakesCornersAndClimbsAKerb) {
    bigGround();
    Rig r = spawn("templates/vehicles/car.json", {0, 0.05f, 0});
    step(64);
    for (grit::WheelCollider* w : r.wheels)
        EXPECT_TRUE(w->grounded());
    EXPECT_NEAR(r.root->position().y, 0, 0.05f) << "the root rests at road level";

    double t = 0;
    // 27.8 m/s is 100 km/h (100 / 3.6). The 10 s cap ends the loop for a car that never gets
    // there, and the time limit below then fails.
    while (speed(r) < 27.8f && t < 10) {
        driveFor(r, 1.0 / 64, 1);
        t += 1.0 / 64;
    }
    EXPECT_LT(t, 6.5) << "0 to 100 km/h";
    EXPECT_NEAR(r.root->position().x, 0, 0.3f) << "straight on";

    const Vec3 braking = r.root->position();
    const float from = speed(r);
    while (speed(r) > 0.1f)
        driveFor(r, 1.0 / 64, 0, 0, true);
    const float metres = distance(braking, r.root->position());
    // Stopping from speed v at deceleration a takes v² / (2a): from 27.8 m/s at 8 m/s² that is
    // about 48 m, and a shorter way means harder braking.
    EXPECT_LT(metres, from * from / (2 * 8.0f)) << "the handbrake stops it at over 8 m/s²";

    // At street speed a full turn keeps to a street corner's radius.
    while (speed(r) < 9)
        driveFor(r, 1.0 / 64, 1);
    const Vec3 forward = r.root->forward();
    driveFor(r, 2.5, 0.3f, 1);
    // The dot product of the two headings is the cosine of the turn, so 0.2 asks for about 78
    // degrees or more.
    EXPECT_LT(dot(r.root->forward(), forward), 0.2f) << "a quarter turn in 2.5 s";
    EXPECT_GT(r.root->up().y, 0.98f) << "flat through the corner";

    // A 15 cm kerb is climbed at walking pace, on all four wheels.
    clearScene();
    bigGround();
    // The kerb reaches from z = 8 to z = 20 with its top at 0.15, so the loop below drives the
    // root 4 m past the edge.
    box("Kerb", {0, 0.075f, 14}, {20, 0.15f, 12});
    Rig k = spawn("templates/vehicles/car.json", {0, 0.05f, 0});
    step(32);
    while (k.root->position().z < 12)
        driveFor(k, 1.0 / 64, speed(k) < 4 ? 0.6f : 0);
    step(64);
    EXPECT_NEAR(k.root->position().y, 0.15f, 0.05f) << "up on the kerb";
    for (grit::WheelCollider* w : k.wheels)
        EXPECT_TRUE(w->grounded());
}

TEST_F(VehicleTemplates, MotorcycleStandsParkedAndLeansThroughABendWithoutFalling) {
    bigGround();
    Rig r = spawn("templates/vehicles/motorcycle.json", {0, 0.05f, 0});
    seconds(4);
    EXPECT_GT(r.root->up().y, 0.999f) << "upright on its own while parked";
    driveFor(r, 3, 1);
    EXPECT_GT(speed(r), 12);
    float deepest = 0;
    // 256 single steps make four seconds, so the uprightness is checked after each one and the
    // deepest lean is kept. An up.y of 0.7 is a tilt of about 45 degrees.
    for (int i = 0; i < 64 * 4; ++i) {
        driveFor(r, 1.0 / 64, 1, 1);
        deepest = std::min(deepest, roll(*r.root));
        ASSERT_GT(r.root->up().y, 0.7f) << "never down";
    }
    EXPECT_LT(deepest, -20) << "leans right into a right-hand bend";
    // Steering falls back to its default of 0 here, so the bend ends and the bike has two seconds
    // to come upright.
    driveFor(r, 2, 1);
    EXPECT_GT(r.root->up().y, 0.99f) << "upright again on the straight";
}

}  // namespace
}  // namespace game::test
