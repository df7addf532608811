// Fifty enemy agents fighting round the player on an open arena with a few pillars, headless:
// sight pulses, paths and moves, the attack slot handed out at the player, the attack
// behaviours as the grunt template sets them (keeping distance, strafing, backing away, calling
// for help, strikes) and twenty rifle projectiles a second hitting them (their hit volumes, hit
// reactions, impacts). The agents are tough enough not to die, so every frame measured is a
// full battle. Animation is switched off: the frame measured is the AI's and the combat's.
// Projectiles and their impacts come from the pools, as in the game, and the heap allocations
// of the frames measured are counted.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/heap_count.h"
#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/assets/content_library.h"
#include "engine/assets/object_pools.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/body.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/components.h"
#include "engine/setup/engine_setup.h"
#include "game/ai/behaviours/alert_state_behaviour.h"
#include "game/ai/behaviours/attack_state_behaviour.h"
#include "game/ai/behaviours/hit_state_behaviour.h"
#include "game/ai/vigil_ai.h"
#include "game/combat/bullet.h"
#include "game/combat/health.h"
#include "game/registry.h"
#include "tests/support/solid_box.h"

namespace {

using grit::Quat;
using grit::Vec3;

constexpr double kFrame = 1.0 / 60.0;
/// One projectile every third frame: twenty a second at 60 frames a second.
constexpr int kShotEvery = 3;

template <class T>
T& ensure(grit::SceneObject& o) {
    if (T* c = o.getComponent<T>()) return *c;
    return o.addComponent<T>();
}

struct BattleScene {
    grit::Engine engine;
    grit::ContentLibrary* content = nullptr;
    std::vector<game::VigilAI*> agents;
    std::vector<game::AttackStateBehaviour*> fighters;
    std::vector<bool> wasStriking = std::vector<bool>(50, false);
    int strikes = 0;
    grit::SceneObject* player = nullptr;
    int frame = 0;
    int shots = 0;
    bool ok = false;
    std::string error;

    grit::SceneObject& box(const char* name, Vec3 centre, Vec3 size, int layer) {
        return grit::test::solidBox(engine, name, centre, size, layer);
    }

    BattleScene() {
        const grit::EngineSystems systems = grit::setUpEngine(
            engine, {.parts = grit::kContentPart | grit::kPhysicsPart | grit::kNavPart |
                              grit::kAnimationPart | grit::kAudioPart | grit::kPoolsPart});
        game::registerGameTypes(engine.types());
        content = systems.content;
        grit::NavWorld& nav = *systems.nav;
        engine.random().reseed(23);

        box("Ground", {0, -0.5f, 0}, {60, 1, 60}, 14);
        for (Vec3 p : {Vec3{8, 1.5f, 8}, Vec3{-8, 1.5f, 8}, Vec3{8, 1.5f, -8}, Vec3{-8, 1.5f, -8}})
            box("Pillar", p, {1.5f, 3, 1.5f}, 15);
        if (!nav.bakeScene(engine) || !nav.mesh()) {
            error = "the arena did not bake";
            return;
        }

        player = &engine.createObject("Player");
        player->setTag("Player");
        player->setLayer(8);
        auto& cap = player->addComponent<grit::CapsuleCollider>();
        cap.setRadius(0.3f);
        cap.setHeight(1.8f);
        cap.setCenter({0, 0.9f, 0});
        player->addComponent<grit::Body>().setKinematic(true);

        // Three rings facing the player, so every agent sees it at once.
        for (int i = 0; i < 50; ++i) {
            const float ring = 5.0f + 3.0f * static_cast<float>(i % 3);
            const float yaw = 360.0f * static_cast<float>(i) / 50.0f;
            const Quat facing = Quat::euler(0, yaw + 180, 0);
            const Vec3 at = Quat::euler(0, yaw, 0) * Vec3{0, 0, ring};
            const grit::NavSample s = nav.mesh()->samplePosition(at, 1.0f);
            if (!s.found) continue;
            grit::SceneObject* e =
                content->instantiate("templates/enemy_grunt_agent.json", s.position, facing);
            if (!e) continue;
            setUpFighter(*e, i);
        }
        engine.findAll(agents);
        // Twelve seconds of battle before the clock starts: past the longest life of a hole
        // (10 s), so the pools hold all the projectiles, impacts and holes a steady fight needs.
        for (int f = 0; f < 720; ++f)
            step();
        ok = agents.size() == 50;
        if (!ok) error = "expected 50 agents, got " + std::to_string(agents.size());
    }

    void setUpFighter(grit::SceneObject& e, int i) {
        game::VigilAI* ai = e.getComponent<game::VigilAI>();
        if (!ai) return;
        ai->warnEmptyBehavioursOnStart = false;
        ai->visionCheckElapsed = i % (ai->vision.pulseRate + 1);  // pulses spread over frames
        // The template's own behaviours as shipped; defaults where it has none.
        ensure<game::AlertStateBehaviour>(e);
        ensure<game::HitStateBehaviour>(e);
        auto& fight = ensure<game::AttackStateBehaviour>(e);
        if (fight.attacks.empty()) fight.attacks = {{"Attack", 1.2f, 0.2f, false, 0}};
        // With the animation off the blow comes from the strike's event.
        if (fight.attackEvent.empty()) {
            grit::NamedCall blow;
            blow.target = e.findChild("Model");
            blow.method = "Attacking";
            fight.attackEvent = {blow};
        }
        fighters.push_back(&fight);
        ensure<game::Health>(e).maxHealth = 1e6f;
        std::vector<grit::Animator*> animators;
        e.getComponentsInChildren(animators);
        for (grit::Animator* a : animators)
            a->setEnabled(false);
    }

    void shoot() {
        // From above, so each shot hits the agent aimed at; the one striking is passed over (a
        // hit would cancel its strike).
        game::VigilAI* aim = agents[static_cast<size_t>(shots++) % agents.size()];
        if (aim->isAttacking) aim = agents[static_cast<size_t>(shots++) % agents.size()];
        const Vec3 to = aim->object().position() + Vec3{0, 1.0f, 0};
        const Vec3 from = to + Vec3{0.5f, 6, 0};
        static const std::string kRound = "templates/combat/bullet_rifle.json";
        grit::SceneObject* o =
            grit::spawnPooled(engine, kRound, from, Quat::lookRotation((to - from).normalized()));
        if (!o) return;
        if (auto* b = o->getComponent<game::Bullet>()) b->FinalPoint = to;
        grit::despawnPooled(*o, 10);
    }

    /// Projectile hits taken so far, from the health lost.
    double hitsTaken() const {
        double lost = 0;
        for (game::VigilAI* a : agents)
            if (const auto* h = a->object().getComponent<game::Health>())
                lost += h->maxHealth - h->currentHealth;
        return lost / 20.0;
    }

    void step() {
        if (frame++ % kShotEvery == 0) shoot();
        engine.step(kFrame);
        for (size_t i = 0; i < fighters.size(); ++i) {
            const bool now = fighters[i]->striking();
            strikes += now && !wasStriking[i];
            wasStriking[i] = now;
        }
    }
};

void BM_Battle_50(benchmark::State& state) {
    BattleScene scene;
    if (!scene.ok) {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    const int strikesBefore = scene.strikes;
    const double hitsBefore = scene.hitsTaken();
    const long long allocationsBefore = bench::heapAllocations();
    long long frames = 0;
    for (auto _ : state) {
        scene.step();
        ++frames;
    }
    const long long allocations = bench::heapAllocations() - allocationsBefore;
    // In attack or hit at the end (a hit without a known shooter sends an agent to alert until
    // it sees the player again), and the strikes made while measured.
    int fighting = 0;
    for (game::VigilAI* a : scene.agents)
        fighting +=
            a->state == game::VigilAI::State::attack || a->state == game::VigilAI::State::hit;
    state.counters["fighting"] = fighting;
    state.counters["strikes"] = scene.strikes - strikesBefore;
    state.counters["hits"] = scene.hitsTaken() - hitsBefore;
    state.counters["shots"] = scene.shots;
    state.counters["allocs/frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_Battle_50)->Unit(benchmark::kMicrosecond);

}  // namespace
