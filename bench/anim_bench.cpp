// Animation pass cost: evaluation, layers, blend tree, foot IK and the bone writes.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/anim/humanoid_rig.h"
#include "engine/core/engine.h"
#include "engine/setup/engine_setup.h"

namespace {

using namespace grit;

// Plants both feet a little above the animated pose, as foot placement does on a slope.
struct BenchFeet : Component {
    // Acts on layer 0 only, so the goals are not set again for the upper-body layer. The animator
    // is used without a null check because the benchmark adds it to the same object before this
    // component.
    void onIkPass(int layer) override {
        if (layer != 0) return;
        Animator* a = object().getComponent<Animator>();
        for (IkGoal g : {IkGoal::LeftFoot, IkGoal::RightFoot}) {
            a->setIkPosition(g, a->ikPosition(g) + Vec3{0, 0.05f, 0});
            a->setIkPositionWeight(g, 1);
            a->setIkRotationWeight(g, 0.5f);
        }
    }
};

// Builds the controller in memory: a base layer blending three clips by velocity, and an
// arms-and-chest layer over it at weight 0.8. The caller must test the result for null, which it
// takes to mean missing clips.
std::shared_ptr<const ControllerAsset> benchController(AnimationLibrary& library) {
    using nlohmann::json;
    auto clip = [](const char* n) { return std::string("anim/clips/") + n + ".clip.json"; };
    json ctl = {{"format", "gritline-controller"},
                {"parameters", {{{"name", "velocity"}, {"type", "float"}}}},
                {"layers",
                 {{{"name", "Base"},
                   {"states",
                    {{{"name", "Move"},
                      {"blend1d",
                       {{"parameter", "velocity"},
                        {"children",
                         {{{"clip", clip("player_idle")}, {"threshold", 0}},
                          {{"clip", clip("player_walk")}, {"threshold", 0.5}},
                          {{"clip", clip("player_run")}, {"threshold", 1.5}}}}}}}}}},
                  {{"name", "Upper"},
                   {"weight", 0.8},
                   {"ikPass", false},
                   {"mask",
                    {"Chest", "UpperChest", "LeftUpperArm", "RightUpperArm", "LeftLowerArm",
                     "RightLowerArm"}},
                   {"states", {{{"name", "Aim"}, {"clip", clip("player_aim_rifle")}}}}}}}};
    std::string error;
    ClipSource clips = [&library](const std::string& p, std::string& why) {
        return library.clip(p, why);
    };
    return parseController(ctl, "bench.controller.json", clips, error);
}

void BM_Animate_Characters(benchmark::State& state) {
    Engine engine;
    // Only the animation part is set up, and animate is called directly, so no full engine step is
    // timed.
    AnimationSystem& system = *setUpEngine(engine, {.parts = kAnimationPart}).animation;
    engine.types().add<BenchFeet>("BenchFeet");
    auto controller = benchController(system.library());
    if (!controller) {
        state.SkipWithError("clips missing: run animgen");
        return;
    }
    const int count = 50;
    for (int i = 0; i < count; ++i) {
        SceneObject& root = engine.createObject("Character " + std::to_string(i));
        // Rows of ten, two units apart: character 37 stands at x 14, z 6. The integer division
        // picks the row.
        root.setPosition({static_cast<float>(i % 10) * 2, 0, static_cast<float>(i / 10) * 2});
        buildHumanoidSkeleton(engine, root);
        Animator& a = root.addComponent<Animator>();
        a.setController(controller);
        // Velocities run from 0.30 to 1.28: the first ten characters fall between the idle and
        // walk thresholds, the eleventh is at walk's 0.5 and the others lie between walk and run.
        a.setFloat("velocity", 0.3f + 0.02f * static_cast<float>(i));  // every blend weight mix
        root.addComponent<BenchFeet>();
    }
    const float dt = 1.0f / 64;
    // One pass outside the timed loop keeps first-use work out of the measurement.
    system.animate(engine, dt);
    for (auto _ : state) {
        system.animate(engine, dt);
        // Makes the compiler treat memory as read here, so the pass's writes cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    // Counts characters, not passes, so the reported rate is characters animated per second.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_Animate_Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
