// Twenty driven cars on the town's ground (its 400 m slab and sixteen buildings): one fixed step
// and frame of the game's vehicle controllers on the engine's wheels, against the same twenty
// cars as Bullet's own raycast vehicles in a world holding the same ground.
#include <benchmark/benchmark.h>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/setup/engine_setup.h"
#include "game/registry.h"
#include "game/vehicles/vehicle.h"

namespace {

using namespace grit;
using physics_detail::bulletWorld;

// Compares the cost of the game's vehicle component with that of Bullet's btRaycastVehicle for the
// same number of cars. makeTown gives both sides the same static colliders and carPlace the same
// starting positions. The engine side instantiates the car template, while the Bullet side builds
// its cars by hand from the constants below. Each benchmark runs 150 untimed steps, times one step
// per iteration, and reports the mean speed so that the two motions can be compared.
constexpr float kStep = 0.02f;
constexpr int kCars = 20;
// The shipped car's values, so both sides drive the same machine.
constexpr float kMass = 1300, kRadius = 0.36f, kTravel = 0.3f, kSpring = 50000, kDamper = 4200;
// kTrack and kAxle are half distances from the car's centre: the wheels stand 1.6 m apart across
// and 2.7 m apart along.
constexpr float kTrack = 0.8f, kAxle = 1.35f, kAnchorY = 0.48f, kTorque = 800;
// They circle at a steady speed: both sides hold the same limit.
constexpr float kThrottle = 0.5f, kSteer = 0.6f, kSteerMax = 32, kSpeedLimit = 12;

struct Town {
    // Owns the world that the pointer below refers to; the engine lives on the heap, so moving a
    // Town leaves that pointer valid.
    std::unique_ptr<Engine> engine;
    PhysicsWorld* world = nullptr;
};

/// The town's ground and buildings as static colliders.
Town makeTown() {
    Town t;
    t.engine = std::make_unique<Engine>();
    // The same length as the step passed in the timed loops, so that the engine's fixed step
    // matches Bullet's.
    t.engine->time().fixedDeltaTime = kStep;
    t.world = setUpEngine(*t.engine, {.parts = kContentPart | kPhysicsPart}).physics;
    game::registerGameTypes(t.engine->types());
    SceneObject& ground = t.engine->createObject("Ground");
    // The slab is 0.1 m thick, so its centre at -0.05 puts the top at y = 0.
    ground.setPosition({0, -0.05f, 0});
    ground.addComponent<BoxCollider>().setSize({400, 0.1f, 400});
    for (float x : {-48.0f, -8.0f, 32.0f, 72.0f})
        for (float z : {-48.0f, -8.0f, 32.0f, 72.0f}) {
            SceneObject& b = t.engine->createObject("Building");
            // Half of the 10 m height, which stands the building on the ground.
            b.setPosition({x, 5, z});
            b.addComponent<BoxCollider>().setSize({8, 10, 8});
        }
    return t;
}

/// Where car `i` circles: a grid on the open ground south of the buildings.
Vec3 carPlace(int i) {
    return {(i % 5) * 50.0f - 100, 0.05f, -110.0f - (i / 5) * 40.0f};
}

void BM_Vehicles_20_Engine(benchmark::State& state) {
    Town t = makeTown();
    auto* content = t.engine->service<ContentLibrary>();
    std::vector<game::Vehicle*> cars;
    for (int i = 0; i < kCars; ++i) {
        SceneObject* o = content->instantiate("templates/vehicles/car.json", carPlace(i), {});
        if (!o) {
            state.SkipWithError("the car template did not load");
            return;
        }
        auto* v = o->getComponent<game::Vehicle>();
        // Replaces the template's limit with the one the Bullet side clamps to.
        v->MaxVelocity = kSpeedLimit;
        v->SteerFalloffSpeed = 0;  // Bullet's vehicle steers the same at every speed
        v->ExternalInput = true;
        // Given once; the frames below never set the input again.
        v->SetInput({kThrottle, 0, kSteer, false});
        cars.push_back(v);
    }
    auto frame = [&] {
        for (game::Vehicle* v : cars)
            v->IsOn = true;  // as their drivers do every frame
        t.engine->step(kStep);
    };
    // 150 steps of 0.02 s are 3 s of simulated time.
    for (int i = 0; i < 150; ++i)
        frame();  // into their circles
    for (auto _ : state)
        frame();
    float speed = 0;
    for (game::Vehicle* v : cars)
        speed += v->rb->velocity().length() / kCars;
    state.counters["speed_m_s"] = speed;
}
BENCHMARK(BM_Vehicles_20_Engine)->Unit(benchmark::kMicrosecond);

// Bullet keeps raw pointers to these objects and does not delete them, so the car owns them.
// Members are destroyed in reverse order, which takes the vehicle before its raycaster and body,
// and the body before its motion state and shapes.
struct BulletCar {
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btBoxShape> hull, cabin;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

void BM_Vehicles_20_Bullet(benchmark::State& state) {
    Town t = makeTown();
    t.world->simulate(kStep);  // the ground and buildings into Bullet's world
    btDiscreteDynamicsWorld& w = bulletWorld(*t.world);
    btRaycastVehicle::btVehicleTuning tuning;
    // Bullet multiplies the suspension force by the chassis mass, so its coefficients are per
    // kilogram. Divided by a quarter of the car, 325 kg, the spring becomes about 154 and each
    // damping value about 6.5.
    tuning.m_suspensionStiffness = kSpring / (kMass / 4);
    tuning.m_suspensionDamping = kDamper / (kMass / 4) * 0.5f;
    tuning.m_suspensionCompression = kDamper / (kMass / 4) * 0.5f;
    // This field is in centimetres: 0.3 m becomes 30.
    tuning.m_maxSuspensionTravelCm = kTravel * 100;
    tuning.m_frictionSlip = 1.1f;
    std::vector<BulletCar> cars(kCars);
    for (int i = 0; i < kCars; ++i) {
        BulletCar& c = cars[i];
        // btBoxShape takes half extents: the hull is 1.8 x 0.62 x 4.3 m.
        c.hull = std::make_unique<btBoxShape>(btVector3(0.9f, 0.31f, 2.15f));
        c.cabin = std::make_unique<btBoxShape>(btVector3(0.8f, 0.38f, 1.05f));
        c.shape = std::make_unique<btCompoundShape>();
        // A Bullet body's origin is its centre of mass, so raising the hull by 0.62 and the cabin
        // by 1.3 leaves that centre below both boxes.
        c.shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.62f, 0.05f)),
                               c.hull.get());
        c.shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.3f, -0.28f)),
                               c.cabin.get());
        btVector3 inertia;
        // Has to be worked out by hand: the body does not derive inertia from its shape, and with
        // the zero default it would not rotate under torque.
        c.shape->calculateLocalInertia(kMass, inertia);
        const Vec3 p = carPlace(i);
        // The body starts at y = 0.45, its wheel mounts at 0.93. Suspension and radius reach down
        // 0.66 from there, so the car first drops about 0.27 m onto ground at y = 0.
        c.motion = std::make_unique<btDefaultMotionState>(
            btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y + 0.4f, p.z)));
        c.body = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
            kMass, c.motion.get(), c.shape.get(), inertia));
        // A body that fell asleep would make the steps cheaper and spoil the comparison.
        c.body->setActivationState(DISABLE_DEACTIVATION);
        w.addRigidBody(c.body.get());
        c.raycaster = std::make_unique<btDefaultVehicleRaycaster>(&w);
        c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), c.raycaster.get());
        // Axis indices for right, up and forward: x, y and z.
        c.vehicle->setCoordinateSystem(0, 1, 2);
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        for (int k = 0; k < 4; ++k) {
            // Wheels 0 and 1 are the front pair and 2 and 3 the rear, with even numbers on the -x
            // side. The steering below relies on this order.
            const btVector3 at(k % 2 ? kTrack : -kTrack, kAnchorY, k < 2 ? kAxle : -kAxle);
            c.vehicle->addWheel(at, down, axle, kTravel, kRadius, tuning, k < 2);
        }
        // Registers the vehicle as an action of the world, so stepSimulation updates its wheels
        // and applies their forces.
        w.addVehicle(c.vehicle.get());
    }
    auto frame = [&] {
        for (BulletCar& c : cars) {
            for (int k = 0; k < 4; ++k) {
                // Torque over radius gives the force at the ground: 0.5 * 800 / 0.36 is about 1111
                // N on each of the four wheels.
                c.vehicle->applyEngineForce(kThrottle * kTorque / kRadius, k);
                c.vehicle->setBrake(0, k);
            }
            // 0.6 of 32 degrees is 19.2 degrees, or about 0.335 rad, on the front wheels only.
            c.vehicle->setSteeringValue(btRadians(kSteer * kSteerMax), 0);
            c.vehicle->setSteeringValue(btRadians(kSteer * kSteerMax), 1);
            const btVector3 v = c.body->getLinearVelocity();
            // Scales the whole vector, so the direction is kept: at 15 m/s the factor is 0.8. It
            // runs before the step, so the speed can end a step slightly above the limit.
            if (v.length() > kSpeedLimit) c.body->setLinearVelocity(v * (kSpeedLimit / v.length()));
        }
        // With zero substeps Bullet takes one step of exactly the time given, with no accumulator
        // or interpolation.
        w.stepSimulation(kStep, 0, kStep);
        // What a game does with them each frame: place the visible wheels.
        for (BulletCar& c : cars)
            for (int k = 0; k < 4; ++k)
                c.vehicle->updateWheelTransform(k, true);
    };
    for (int i = 0; i < 150; ++i)
        frame();
    for (auto _ : state)
        frame();
    float speed = 0;
    for (BulletCar& c : cars)
        speed += c.body->getLinearVelocity().length() / kCars;
    state.counters["speed_m_s"] = speed;
    // The world outlives the cars, so its raw pointers must go before the vector frees what they
    // point to.
    for (BulletCar& c : cars) {
        w.removeVehicle(c.vehicle.get());
        w.removeRigidBody(c.body.get());
    }
}
BENCHMARK(BM_Vehicles_20_Bullet)->Unit(benchmark::kMicrosecond);

}  // namespace
