/*
 * Drives wheeled bodies over floors and a slope and checks how they move, using bounds wide enough
 * for a suspension simulation. A test builds a vehicle from a root body with wheel colliders on
 * child objects, lets it settle on its springs, sets motor, brake and steering on the wheels, and
 * steps on before it measures. Torques and angles are plain wheel fields that keep their value
 * until they are written again. The world runs 64 steps a second, so step counts stand for times:
 * 128 steps are 2 s.
 */
#include <cmath>

#include "tests/engine/physics/physics_fixture.h"

using namespace grit;
using grit::test::PhysicsTest;

namespace {

struct WheelTest : PhysicsTest {
    // Only borrows its pointers from the scene, so a copied Vehicle still controls the same car.
    struct Vehicle {
        SceneObject* root = nullptr;
        Body* body = nullptr;
        std::vector<WheelCollider*> wheels;
        // Signed speed along the car's nose: rolling backwards gives a negative value and sideways
        // sliding adds nothing.
        float speed() const { return dot(body->velocity(), root->forward()); }
        // Motor and brake go to every wheel, steering only to the first two, so car() must add the
        // front pair first. Leaving out steer sets those wheels straight again.
        void drive(float motor, float brake, float steer = 0) {
            for (size_t i = 0; i < wheels.size(); ++i) {
                wheels[i]->motorTorque = motor;
                wheels[i]->brakeTorque = brake;
                if (i < 2) wheels[i]->steerAngle = steer;  // front wheels come first
            }
        }
    };

    WheelCollider& wheel(SceneObject& parent, const std::string& name, Vec3 local, float radius) {
        SceneObject& o = make(name, local, &parent);
        auto& w = o.addComponent<WheelCollider>();
        w.radius = radius;
        return w;
    }

    /// A 1200 kg car with its wheels' tops 0.35 m below the body's origin plane.
    Vehicle car(Vec3 at, Quat rotation = Quat::identity()) {
        Vehicle v;
        v.root = &make("car", at);
        v.root->setRotation(rotation);
        v.body = &body(*v.root, 1200);
        v.body->setAngularDrag(0.5f);
        auto& hull = box(*v.root, {1.8f, 0.5f, 4.0f});
        // Raises the hull so that its underside is 0.45 - 0.25 = 0.2 m above the body's origin.
        // The wheels then carry the car and the box stays clear of the floor.
        hull.setCenter({0, 0.45f, 0});
        v.wheels.push_back(&wheel(*v.root, "fl", {-0.8f, 0, 1.4f}, 0.35f));
        v.wheels.push_back(&wheel(*v.root, "fr", {0.8f, 0, 1.4f}, 0.35f));
        v.wheels.push_back(&wheel(*v.root, "rl", {-0.8f, 0, -1.4f}, 0.35f));
        v.wheels.push_back(&wheel(*v.root, "rr", {0.8f, 0, -1.4f}, 0.35f));
        return v;
    }
};

TEST_F(WheelTest, CarSettlesAcceleratesSteersAndBrakesToRest) {
    floor(0, {400, 1, 400});
    Vehicle v = car({0, 0.7f, 0});
    step(128);
    for (WheelCollider* w : v.wheels)
        EXPECT_TRUE(w->grounded());
    EXPECT_NEAR(v.body->velocity().length(), 0, 0.05f) << "the suspension settles";
    // The resting height must lie between the wheel's radius of 0.35 and the drop height of 0.7,
    // so the car has sunk onto its springs without sitting right down on its wheels.
    float rest = v.root->position().y;
    EXPECT_GT(rest, 0.36f);
    EXPECT_LT(rest, 0.7f);
    WheelContact contact;
    ASSERT_TRUE(v.wheels[0]->groundHit(contact));
    EXPECT_NEAR(contact.point.y, 0, 1e-3f);
    // A quarter of the weight is 1200 * 9.81 / 4 = 2943 N. The margin of 300 leaves room for small
    // differences between the wheels.
    EXPECT_NEAR(contact.force, 1200 * 9.81f / 4, 300) << "each wheel carries a quarter";

    v.drive(600, 0);
    step(192);  // 3 s
    float fast = v.speed();
    EXPECT_GT(fast, 5) << "the motor drives the car forward";
    EXPECT_GT(v.root->position().z, 5);
    EXPECT_NEAR(v.root->position().x, 0, 0.2f) << "straight on when not steering";
    // Turns road speed into wheel speed. At 5 m/s a circumference of about 2.2 m gives 2.27 turns
    // a second or 136 rpm, and the factor 0.8 lowers the bound to 109.
    EXPECT_GT(v.wheels[2]->rpm(), fast / (2 * 3.14159f * 0.35f) * 60 * 0.8f);
    Vec3 pos;
    Quat rot;
    v.wheels[0]->worldPose(pos, rot);
    EXPECT_NEAR(pos.y, 0.35f, 0.02f) << "the visual wheel sits on the ground";

    v.drive(600, 0, 20);
    step(64);
    EXPECT_GT(v.root->rotation().eulerAngles().y, 5) << "positive steer turns right (clockwise)";
    // Keeps a left turn from passing, should it be reported as a large positive angle such as 350.
    EXPECT_LT(v.root->rotation().eulerAngles().y, 180);

    v.drive(0, 3000, 0);
    step(320);
    EXPECT_LT(v.body->velocity().length(), 0.05f) << "the brakes bring it to rest";
    // Being slow at one moment is not the same as standing still, so the position must also hold
    // within 1 cm for another 2 s.
    Vec3 stopped = v.root->position();
    step(128);
    EXPECT_LT(distance(stopped, v.root->position()), 0.01f);
}

TEST_F(WheelTest, BrakedCarHoldsStillOnATenDegreeSlope) {
    SceneObject& slope = make("slope", {0, 0, 0});
    slope.setRotation(Quat::euler(-10, 0, 0));  // rises towards +z
    // The box is 1 thick and centred 0.5 below its object, so its top face runs through the origin
    // and the tilt does not shift the surface there.
    box(slope, {40, 1, 80}).setCenter({0, -0.5f, 0});
    // Car facing up the slope, placed just above it.
    Quat r = Quat::euler(-10, 0, 0);
    // Turning the offset with the slope keeps the 0.7 m along the surface normal, so the car meets
    // the slope with all wheels just as it would a level floor.
    Vehicle v = car(r * Vec3{0, 0.7f, 0}, r);
    v.drive(0, 3000);
    step(192);
    // Taken after 3 s, so that sinking onto the springs is not mistaken for creeping.
    Vec3 settled = v.root->position();
    step(320);  // 5 s more
    EXPECT_LT(distance(settled, v.root->position()), 0.01f) << "no creeping down the slope";
    EXPECT_LT(v.body->velocity().length(), 0.02f);

    // Without the brake it rolls back down.
    v.drive(0, 0);
    step(128);
    // The slope rises towards +z, so rolling back lowers z. Free sliding at ten degrees would
    // cover about 3.4 m in 2 s, which makes half a metre an easy bound.
    EXPECT_LT(v.root->position().z, settled.z - 0.5f);
}

TEST_F(WheelTest, MotorcycleDrivesOnTwoWheelsHeldUprightByARollFreeze) {
    floor(0, {400, 1, 400});
    // Two wheels in line cannot balance: the game keeps bikes upright by freezing roll about
    // the body's own forward axis, which the body supports directly.
    SceneObject& bike = make("bike", {0, 0.7f, 0});
    Body& b = body(bike, 220);
    b.setFreezeRotation(false, false, true);
    b.setAngularDrag(1);
    box(bike, {0.4f, 0.6f, 1.6f}).setCenter({0, 0.5f, 0});
    auto& front = wheel(bike, "front", {0, 0, 0.75f}, 0.32f);
    auto& rear = wheel(bike, "rear", {0, 0, -0.75f}, 0.32f);
    for (WheelCollider* w : {&front, &rear}) {
        w->spring = 20000;
        w->damper = 2000;
    }
    step(64);
    EXPECT_TRUE(front.grounded());
    EXPECT_TRUE(rear.grounded());
    // Only the rear wheel is driven and only the front one steers, while the brakes later act on
    // both.
    rear.motorTorque = 250;
    step(192);
    EXPECT_GT(dot(b.velocity(), bike.forward()), 4);
    // The height of the up vector is the cosine of the tilt: 0.98 allows about 11 degrees, and the
    // 0.95 used in the turn about 18.
    EXPECT_GT(bike.up().y, 0.98f) << "still upright";
    front.steerAngle = 10;
    step(64);
    EXPECT_GT(bike.rotation().eulerAngles().y, 3);
    EXPECT_GT(bike.up().y, 0.95f);
    rear.motorTorque = 0;
    front.steerAngle = 0;
    front.brakeTorque = rear.brakeTorque = 1500;
    step(256);
    EXPECT_LT(b.velocity().length(), 0.05f);
}

TEST_F(WheelTest, BrakeTakesTheMotorsTorqueAndTogetherTheyNeverPassTheGrip) {
    struct Case {
        const char* what;
        float startSpeed, motor, brake;
        float minSpeed, maxSpeed;  // after 2 s
    };
    // 600 N·m alone on each wheel of this car gives about 11 m/s in 2 s from rest.
    const Case cases[] = {
        {"a brake above the motor stops the car and holds it", 10, 600, 3000, 0, 0.05f},
        {"a brake below the motor takes its share of the push", 0, 600, 300, 4.5f, 7},
        {"reverse torque and brake together brake no harder than the grip", 10, -3000, 3000,
         10 - 2 * 9.81f * 1.05f, 10},
    };
    floor(0, {400, 1, 400});
    std::vector<Vehicle> cars;
    // The cars stand 10 m apart across the floor and all drive along z, so they share one world
    // without touching.
    for (size_t i = 0; i < std::size(cases); ++i)
        cars.push_back(car({10.0f * i, 0.7f, 0}));
    // The cars settle first, so the wheels already bear weight when speed and torque are applied.
    step(64);
    for (size_t i = 0; i < cars.size(); ++i) {
        cars[i].body->setVelocity({0, 0, cases[i].startSpeed});
        cars[i].drive(cases[i].motor, cases[i].brake);
    }
    step(128);
    for (size_t i = 0; i < cars.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_GE(cars[i].speed(), cases[i].minSpeed);
        EXPECT_LE(cars[i].speed(), cases[i].maxSpeed);
    }
}

TEST_F(WheelTest, BadWheelValuesAreClampedOrLeftOut) {
    floor(0);
    Vehicle v = car({0, 0.7f, 0});
    // Captures logs before the bad values are set, so a warning raised at any later point is seen.
    LogCapture logs;
    v.wheels[0]->radius = 0;
    v.wheels[1]->spring = std::nanf("");
    v.wheels[2]->motorTorque = INFINITY;
    v.wheels[3]->suspensionDistance = -1;
    step(64);
    EXPECT_TRUE(logs.contains(LogLevel::Warning, "car/fl")) << "the warning names the wheel";
    EXPECT_FALSE(v.wheels[0]->grounded());
    // One NaN or infinity reaching a force would spread into the whole body's motion, so position
    // and both velocities must stay finite although three other wheels also hold bad values.
    EXPECT_TRUE(v.root->position().isFinite());
    EXPECT_TRUE(v.body->velocity().isFinite());
    EXPECT_TRUE(v.body->angularVelocity().isFinite());
}

}  // namespace
