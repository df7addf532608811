// Physics layer against plain Bullet calls on the same Bullet world: rays, overlaps, a step of a
// box pile with trigger volumes, and a step of twenty cars on wheels.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/setup/engine_setup.h"

namespace {

using namespace grit;
using physics_detail::bt;
using physics_detail::bulletWorld;

constexpr float kStep = 1.0f / 64.0f;
constexpr int kQueries = 1000;

// world belongs to the engine's systems and is valid only while engine lives. The three lists are
// filled by queryScene() alone; from[i] and dir[i] make up one ray.
struct Scene {
    std::unique_ptr<Engine> engine;
    PhysicsWorld* world = nullptr;
    std::vector<Vec3> from, dir, centres;
};

std::unique_ptr<Scene> makeEngine() {
    auto s = std::make_unique<Scene>();
    s->engine = std::make_unique<Engine>();
    s->engine->time().fixedDeltaTime = kStep;
    s->world =
        setUpEngine(*s->engine, {.parts = kPhysicsPart, .physics = PhysicsSettings{}}).physics;
    return s;
}

/// 500 static boxes and 100 bodies scattered over 100 × 100 m, with 1,000 rays and centres.
Scene& queryScene() {
    // Built on first use and shared by the ray and overlap benchmarks, engine and Bullet alike.
    // None of them steps it, so the bodies stay where they were put and every iteration meets the
    // same layout.
    static std::unique_ptr<Scene> scene = [] {
        auto s = makeEngine();
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> xz(-50, 50), size(0.5f, 3), y(0, 4);
        for (int i = 0; i < 500; ++i) {
            SceneObject& o = s->engine->createObject("static" + std::to_string(i));
            // Braced lists are evaluated left to right, so the draws from the generator come in a
            // fixed order. As plain function arguments their order would be up to the compiler.
            o.setPosition({xz(rng), y(rng), xz(rng)});
            // Scales the -50 to 50 range to a yaw between -180 and 180 degrees.
            o.setRotation(Quat::euler(0, xz(rng) * 3.6f, 0));
            o.addComponent<BoxCollider>().setSize({size(rng), size(rng), size(rng)});
        }
        for (int i = 0; i < 100; ++i) {
            SceneObject& o = s->engine->createObject("body" + std::to_string(i));
            o.setPosition({xz(rng), y(rng) + 1, xz(rng)});
            Body& b = o.addComponent<Body>();
            b.setUseGravity(false);
            // Odd bodies are spheres of radius 0.25 to 1.5 m and even ones are boxes, so there are
            // 50 of each.
            if (i % 2)
                o.addComponent<SphereCollider>().setRadius(size(rng) * 0.5f);
            else
                o.addComponent<BoxCollider>().setSize({size(rng), size(rng), size(rng)});
        }
        // No step runs on this scene, so the placed objects are synced by hand before anything
        // queries the Bullet world directly.
        s->world->syncTransforms();
        for (int i = 0; i < kQueries; ++i) {
            Vec3 a{xz(rng), y(rng), xz(rng)}, b{xz(rng), y(rng), xz(rng)};
            s->from.push_back(a);
            // Only the direction towards b is kept. Two points in this volume are at most about
            // 141.5 m apart (100 by 100 by 4 m), so the 150 m rays in the benchmarks all reach
            // past b.
            s->dir.push_back((b - a).normalized());
            s->centres.push_back({xz(rng), y(rng), xz(rng)});
        }
        return s;
    }();
    return *scene;
}

void BM_Raycast_Engine(benchmark::State& state) {
    Scene& s = queryScene();
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (int i = 0; i < kQueries; ++i)
            hits += s.world->raycast(s.from[i], s.dir[i], 150, hit);
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Raycast_Engine)->Unit(benchmark::kMicrosecond);

void BM_Raycast_Bullet(benchmark::State& state) {
    Scene& s = queryScene();
    btDiscreteDynamicsWorld& w = bulletWorld(*s.world);
    int hits = 0;
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            // Bullet wants two end points where the engine takes a direction and a length, so the
            // 150 m are applied here.
            btVector3 a = bt(s.from[i]), b = bt(s.from[i] + s.dir[i] * 150);
            // A new callback for each ray: it remembers the closest hit so far, and a reused one
            // would carry the last ray's hit into the next.
            btCollisionWorld::ClosestRayResultCallback cb(a, b);
            w.rayTest(a, b, cb);
            hits += cb.hasHit();
        }
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_Raycast_Bullet)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphere_Engine(benchmark::State& state) {
    Scene& s = queryScene();
    // One fixed array serves all the queries, so the benchmark itself allocates nothing for
    // results.
    Ref<Collider> found[32];
    int n = 0;
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i)
            n += s.world->overlapSphere(s.centres[i], 2, found);
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_OverlapSphere_Engine)->Unit(benchmark::kMicrosecond);

// Counts contact points that touch or overlap. Bullet can also report pairs that are merely close,
// with a positive distance, and those are left out. It counts points, not objects, so an object
// that yields several points counts more than once.
struct CountContacts : btCollisionWorld::ContactResultCallback {
    int count = 0;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0) ++count;
        return 0;
    }
};

void BM_OverlapSphere_Bullet(benchmark::State& state) {
    Scene& s = queryScene();
    btDiscreteDynamicsWorld& w = bulletWorld(*s.world);
    // The same 2 m radius as the engine version. The query object is never added to the world;
    // contactTest() tests it against what is there, and only its transform changes between
    // queries.
    btSphereShape sphere(2);
    btCollisionObject query;
    query.setCollisionShape(&sphere);
    int n = 0;
    for (auto _ : state)
        for (int i = 0; i < kQueries; ++i) {
            query.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt(s.centres[i])));
            CountContacts cb;
            w.contactTest(&query, cb);
            n += cb.count;
        }
    benchmark::DoNotOptimize(n);
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_OverlapSphere_Bullet)->Unit(benchmark::kMicrosecond);

// Counts the stays, so trigger delivery is part of the engine's work.
struct StayCounter : Component {
    int stays = 0;
    void onTriggerStay(Collider&) override { ++stays; }
};

/// 200 boxes stacked on a floor in 50 columns of four, with 20 trigger volumes among them.
/// Bodies are kept awake so every step does the same work.
std::unique_ptr<Scene> pileScene() {
    auto s = makeEngine();
    SceneObject& floor = s->engine->createObject("floor");
    // The floor is 1 m thick, so its top lies at y = 0 and the lowest boxes, centred at 0.5, rest
    // on it.
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({100, 1, 100});
    for (int i = 0; i < 200; ++i) {
        // Box 7 is column 1, level 3, and goes to x = -5.5, y = 3.5, z = -3. The columns form ten
        // across by five deep, 1.5 m apart.
        int column = i / 4, level = i % 4;
        SceneObject& o = s->engine->createObject("box" + std::to_string(i));
        o.setPosition({(column % 10) * 1.5f - 7, 0.5f + level * 1.0f, (column / 10) * 1.5f - 3});
        o.addComponent<Body>();
        o.addComponent<BoxCollider>();
    }
    for (int i = 0; i < 20; ++i) {
        SceneObject& t = s->engine->createObject("trigger" + std::to_string(i));
        // Each trigger shares its centre with the second box of a column in the first or third
        // row. Trigger 13, at x = -2.5, y = 1.5, z = 0, sits on box 93, so there are overlaps to
        // report from the start.
        t.setPosition({(i % 10) * 1.5f - 7, 1.5f, (i / 10) * 3.0f - 3});
        t.addComponent<BoxCollider>().setTrigger(true);
        t.addComponent<StayCounter>();
    }
    // About half a second for the pile to settle. It also comes before the loop below because that
    // loop walks the objects already in Bullet's world.
    for (int i = 0; i < 30; ++i)
        s->world->simulate(kStep);
    btDiscreteDynamicsWorld& w = bulletWorld(*s->world);
    // Only rigid bodies with mass are kept awake. upcast() gives null for other kinds of object,
    // and an inverse mass of 0 marks bodies that forces do not move.
    for (int i = 0; i < w.getNumCollisionObjects(); ++i)
        if (btRigidBody* rb = btRigidBody::upcast(w.getCollisionObjectArray()[i]);
            rb && rb->getInvMass() > 0)
            rb->forceActivationState(DISABLE_DEACTIVATION);
    return s;
}

void BM_Step_Engine(benchmark::State& state) {
    // Each step benchmark makes its own pile, because stepping changes it; both therefore start
    // from the same layout.
    auto s = pileScene();
    for (auto _ : state)
        s->world->simulate(kStep);
}
BENCHMARK(BM_Step_Engine)->Unit(benchmark::kMicrosecond);

void BM_Step_Bullet(benchmark::State& state) {
    auto s = pileScene();
    btDiscreteDynamicsWorld& w = bulletWorld(*s->world);
    int touching = 0;
    for (auto _ : state) {
        // With 0 substeps allowed, Bullet takes exactly one step of the time given and neither
        // splits it nor saves up a remainder.
        w.stepSimulation(kStep, 0, kStep);
        // What a Bullet user does to find trigger overlaps: walk the manifolds.
        btDispatcher* d = w.getDispatcher();
        for (int i = 0; i < d->getNumManifolds(); ++i) {
            btPersistentManifold* m = d->getManifoldByIndexInternal(i);
            // A body without contact response is how a trigger shows up here, and it may be on
            // either side of the pair.
            if (!m->getBody0()->hasContactResponse() || !m->getBody1()->hasContactResponse())
                for (int j = 0; j < m->getNumContacts(); ++j)
                    if (m->getContactPoint(j).getDistance() <= 0) {
                        ++touching;
                        // One touching point settles it, so each pair counts once per step however
                        // many points its manifold holds.
                        break;
                    }
        }
    }
    benchmark::DoNotOptimize(touching);
}
BENCHMARK(BM_Step_Bullet)->Unit(benchmark::kMicrosecond);

/// Twenty cars on four wheels each, driving in circles on a wide floor.
void BM_Wheels_Engine(benchmark::State& state) {
    auto s = makeEngine();
    SceneObject& floor = s->engine->createObject("floor");
    floor.setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({1000, 1, 1000});
    for (int c = 0; c < 20; ++c) {
        SceneObject& car = s->engine->createObject("car" + std::to_string(c));
        // Five by four cars, 30 m apart: car 7 starts at x = 0, z = -15. With 2.8 m between the
        // axles and 15 degrees of steering, the turning radius works out at about 10.4 m, so
        // neighbouring circles do not cross.
        car.setPosition({(c % 5) * 30.0f - 60, 0.7f, (c / 5) * 30.0f - 45});
        Body& b = car.addComponent<Body>();
        b.setMass(1200);
        b.setAngularDrag(0.5f);
        auto& hull = car.addComponent<BoxCollider>();
        hull.setSize({1.8f, 0.5f, 4});
        // The hull's underside is 0.2 m above the car's origin (0.45 less half of 0.5) while the
        // wheels are mounted level with the origin, so the car rides on its wheels and not on the
        // box.
        hull.setCenter({0, 0.45f, 0});
        // The order matters to the loop below: 0 and 1 are the front pair, which steers, and 2 and
        // 3 the rear pair, which drives.
        const Vec3 at[4] = {{-0.8f, 0, 1.4f}, {0.8f, 0, 1.4f}, {-0.8f, 0, -1.4f}, {0.8f, 0, -1.4f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject& o = s->engine->createObject("wheel", &car);
            o.setLocalPosition(at[i]);
            auto& w = o.addComponent<WheelCollider>();
            w.motorTorque = i >= 2 ? 150 : 0;
            w.steerAngle = i < 2 ? 15 : 0;
        }
    }
    // One simulated second off the clock, so the cars have dropped onto their wheels and begun to
    // roll before timing starts.
    for (int i = 0; i < 64; ++i)
        s->world->simulate(kStep);
    for (auto _ : state)
        s->world->simulate(kStep);
}
BENCHMARK(BM_Wheels_Engine)->Unit(benchmark::kMicrosecond);

}  // namespace
