// Renderer frame cost on this machine's software GL, with draw calls and heap allocations per
// frame counted. The counting operator new below serves every benchmark in the binary; others
// read the counter through bench/heap_count.h.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "bench/heap_count.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/platform/window.h"
#include "engine/render/components.h"
#include "engine/render/render_system.h"
#include "engine/setup/engine_setup.h"

namespace {
// Times whole engine frames of one fixed scene drawn to an offscreen window and counts the heap
// allocations made in them. The replaced global operator new forms add to one atomic counter,
// which the benchmark reads before and after a frame and which bench::heapAllocations hands to
// other benchmarks. The scene is built once and kept in a static, so a repeated call goes on with
// the same engine and warms it up again before timing.
std::atomic<long long> gAllocations{0};
}

// The counting allocator pairs malloc with free by design; GCC cannot see that through the
// replaced global operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    // Goes to malloc itself, not through the scalar form, so one new[] adds one to the count.
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
long long bench::heapAllocations() {
    // The total only grows, so a caller measures a stretch of code by subtracting two readings.
    return gAllocations.load(std::memory_order_relaxed);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace grit;
using namespace grit::render;

// Swings each character's bones, so the bone-attached parts move every frame.
struct Swing : Component {
    float phase = 0;
    void onFrame() override {
        phase += engine().time().deltaTime;
        // The first angle swings between -30 and 30 degrees about every 2.1 s; the second keeps
        // turning at 40 degrees per second. Bones are parented in a chain, so these local
        // rotations add up towards its end.
        object().setLocalRotation(Quat::euler(30 * std::sin(phase * 3), phase * 40, 0));
    }
};

struct Scene {
    // Declared before the engine so that it is destroyed after it.
    std::unique_ptr<Window> window;
    std::unique_ptr<Engine> engine;
    RenderSystem* rs = nullptr;
};

// 500 static meshes, 50 moving character parts on 10 characters, 5 particle systems.
Scene* buildScene(std::string& error) {
    static Scene scene;
    // Tests the engine, not the window: when window creation fails the engine is still empty, so
    // the next call tries again.
    if (scene.engine) return &scene;
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = 1280;
    wo.height = 720;
    scene.window = Window::create(wo, error);
    if (!scene.window) return nullptr;
    scene.engine = std::make_unique<Engine>();
    Engine& e = *scene.engine;
    scene.rs = setUpEngine(e, {.parts = kInputPart | kRenderPart}).render;
    scene.rs->setTargetSize(1280, 720);
    SceneObject& cam = e.createObject("camera");
    cam.setPosition({0, 18, -30});
    cam.setRotation(Quat::euler(30, 0, 0));
    cam.addComponent<Camera>().fog = true;
    e.createObject("sun").addComponent<Light>().object().setRotation(Quat::euler(50, -30, 0));
    const char* kinds[] = {"box", "sphere", "cylinder", "box", "capsule"};
    for (int i = 0; i < 500; ++i) {
        SceneObject& o = e.createObject("m");
        // 25 columns by 20 rows, 2 m apart: i = 0 lands at x = -25, z = -5 and i = 499 at x = 23,
        // z = 33.
        o.setPosition({float(i % 25) * 2 - 25, 0.5f, float(i / 25) * 2 - 5});
        auto& r = o.addComponent<MeshRenderer>();
        r.mesh = kinds[i % 5];
        r.color = Color(0.3f + 0.1f * float(i % 7), 0.5f, 0.4f + 0.05f * float(i % 5));
    }
    for (int c = 0; c < 10; ++c) {
        SceneObject& hips = e.createObject("hips");
        hips.setPosition({float(c) * 3 - 15, 2, -8});
        hips.addComponent<Swing>().phase = float(c);
        SceneObject* parent = &hips;
        for (int b = 0; b < 5; ++b) {
            SceneObject& bone = e.createObject("bone", parent);
            bone.setLocalPosition({0, 0.4f, 0});
            bone.addComponent<Swing>().phase = float(b);
            auto& part = e.createObject("part").addComponent<MeshRenderer>();
            part.mesh = b == 4 ? "sphere" : "capsule";
            // The part is a scene object of its own with no parent; this pointer is what ties it
            // to the bone.
            part.bone = &bone;
            part.offsetScale = {0.3f, 0.2f, 0.3f};
            part.color = Color(0.8f, 0.3f, 0.2f);
            parent = &bone;
        }
    }
    for (int p = 0; p < 5; ++p) {
        SceneObject& o = e.createObject("fx");
        o.setPosition({float(p) * 6 - 12, 1, 0});
        auto& ps = o.addComponent<ParticleSystem>();
        ps.burst = 20;
        ps.rate = 60;
        ps.gravity = 0.5f;
        ps.speed = 3;
    }
    return &scene;
}

void BM_RenderFrame_Offscreen(benchmark::State& state) {
    std::string error;
    Scene* s = buildScene(error);
    if (!s) {
        state.SkipWithError(("no offscreen GL: " + error).c_str());
        return;
    }
    for (int i = 0; i < 60; ++i)
        s->engine->step(1.0 / 60);  // reach steady state
    // Drains the warm-up's GL work so that it is not billed to the first timed frame.
    glFinish();
    long long allocations = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // The counter is process-wide, so allocations by other threads during the frame are
        // included.
        const long long before = gAllocations.load(std::memory_order_relaxed);
        s->engine->step(1.0 / 60);
        glFinish();  // count the GL work, not just its submission
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++frames;
    }
    // Read once after the loop, so these figures are not averaged over the frames as the
    // allocations are.
    const RenderStats& st = s->rs->stats();
    state.counters["draw_calls"] = st.drawCalls;
    state.counters["batches"] = st.batches;
    state.counters["meshes"] = st.instances;
    state.counters["particles"] = st.particles;
    state.counters["heap_allocs_per_frame"] =
        frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_RenderFrame_Offscreen)->Unit(benchmark::kMillisecond);

}  // namespace
