// Ragdolls and body IK: twenty humanoid ragdolls falling onto the training ground, stepped by
// the physics layer and by plain Bullet calls on the same world; fifty characters walking on
// stairs with foot placement and both hands held by IK, one animation pass.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/training_ground.h"
#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/physics/physics_internal.h"
#include "engine/ragdoll/ragdoll.h"
#include "game/player/orra_foot_placement.h"

namespace {

using namespace grit;
using physics_detail::bulletWorld;

constexpr float kStep = 1.0f / 64.0f;

/// The training ground with twenty limp humanoids 2 m above its concrete, tipped alike, each
/// 1.5 m from the next. Kept awake so every step does the same work.
std::unique_ptr<Engine> fallingRagdolls(benchmark::State& state) {
    auto engine = std::make_unique<Engine>();
    engine->time().fixedDeltaTime = kStep;
    if (!bench::loadTrainingGround(*engine, state)) return nullptr;
    for (int i = 0; i < 20; ++i) {
        engine->beginBatch();
        SceneObject& root = engine->createObject("Faller " + std::to_string(i));
        root.setPosition(
            {static_cast<float>(i % 5) * 1.5f - 3, 2, static_cast<float>(i / 5) * 1.5f});
        buildHumanoidSkeleton(*engine, root);
        Ragdoll& r = root.addComponent<Ragdoll>();
        r.rig = "anim/ragdoll/player.ragdoll.json";
        engine->endBatch();
        if (!r.built()) {
            state.SkipWithError("the player's ragdoll rig did not build");
            return nullptr;
        }
        root.findChild("Hips")->setRotation(Quat::euler(30, 20 * static_cast<float>(i), 10));
        r.setSimulated(true, {0, -1, 0});
    }
    PhysicsWorld& world = *engine->system<PhysicsWorld>();
    world.simulate(kStep);  // the bodies and joints enter the world
    btDiscreteDynamicsWorld& w = bulletWorld(world);
    for (int i = 0; i < w.getNumCollisionObjects(); ++i)
        if (btRigidBody* rb = btRigidBody::upcast(w.getCollisionObjectArray()[i]);
            rb && rb->getInvMass() > 0)
            rb->forceActivationState(DISABLE_DEACTIVATION);
    return engine;
}

void BM_Ragdolls_20_Engine(benchmark::State& state) {
    auto engine = fallingRagdolls(state);
    if (!engine) return;
    PhysicsWorld& world = *engine->system<PhysicsWorld>();
    for (auto _ : state)
        world.simulate(kStep);
}
BENCHMARK(BM_Ragdolls_20_Engine)->Unit(benchmark::kMicrosecond);

void BM_Ragdolls_20_Bullet(benchmark::State& state) {
    auto engine = fallingRagdolls(state);
    if (!engine) return;
    btDiscreteDynamicsWorld& w = bulletWorld(*engine->system<PhysicsWorld>());
    for (auto _ : state)
        w.stepSimulation(kStep, 0, kStep);
}
BENCHMARK(BM_Ragdolls_20_Bullet)->Unit(benchmark::kMicrosecond);

// Holds both hands on two points in front of the chest, as a gun's grips hold them.
struct BenchHands : Component {
    void onIkPass(int layer) override {
        if (layer != 0) return;
        Animator* a = object().getComponent<Animator>();
        const SceneObject& self = object();
        const Vec3 right = self.transformPoint({0.1f, 1.27f, 0.2f});
        const Vec3 left = self.transformPoint({0.08f, 1.24f, 0.4f});
        for (auto [goal, at] :
             {std::pair{IkGoal::RightHand, right}, std::pair{IkGoal::LeftHand, left}}) {
            a->setIkPosition(goal, at);
            a->setIkPositionWeight(goal, 1);
            a->setIkRotation(goal, self.rotation());
            a->setIkRotationWeight(goal, 1);
        }
    }
};

void BM_FootPlacement_50(benchmark::State& state) {
    Engine engine;
    engine.time().fixedDeltaTime = kStep;
    const EngineSystems systems =
        setUpEngine(engine, {.parts = kContentPart | kPhysicsPart | kAnimationPart});
    game::registerGameTypes(engine.types());
    engine.types().add<BenchHands>("BenchHands");
    // Five flights of five 20 cm steps (each step a block of its own, 60 cm deep), ten
    // characters across each, every one with a foot on the first tread and the other on the
    // second.
    SceneObject& ground = engine.createObject("Ground");
    ground.setPosition({10, -0.5f, 10});
    ground.addComponent<BoxCollider>().setSize({40, 1, 40});
    for (int row = 0; row < 5; ++row)
        for (int s = 0; s < 5; ++s) {
            SceneObject& step = engine.createObject("Stair");
            const float top = 0.2f * static_cast<float>(s + 1);
            step.setPosition({10, top / 2, row * 4.0f + 0.6f * static_cast<float>(s) + 0.3f});
            step.addComponent<BoxCollider>().setSize({24, top, 0.6f});
        }
    std::vector<SceneObject*> characters;
    for (int i = 0; i < 50; ++i) {
        const int row = i / 10, across = i % 10;
        engine.beginBatch();
        SceneObject& root = engine.createObject("Walker " + std::to_string(i));
        // Facing +x along the stair's edge at z = 0.6 (between the first two treads).
        root.setPositionAndRotation({static_cast<float>(across) * 2 + 1, 0.4f, row * 4.0f + 0.6f},
                                    Quat::euler(0, 90, 0));
        buildHumanoidSkeleton(engine, root);
        Animator& a = root.addComponent<Animator>();
        a.controller = "anim/player.controller.json";
        auto& feet = root.addComponent<game::OrraFootPlacement>();
        feet.GroundLayers = ~0u;
        feet.FootHeight = 0.06f;
        root.addComponent<BenchHands>();
        engine.endBatch();
        characters.push_back(&root);
    }
    for (SceneObject* c : characters)
        c->getComponent<Animator>()->setFloat("velocity", 0.5f);
    systems.physics->syncTransforms();
    for (int i = 0; i < 64; ++i)
        engine.step(kStep);  // the feet find the treads and the fades come in
    AnimationSystem& anim = *systems.animation;
    for (auto _ : state) {
        anim.animate(engine, kStep);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_FootPlacement_50)->Unit(benchmark::kMicrosecond);

}  // namespace
