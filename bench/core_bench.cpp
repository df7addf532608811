// Engine core: frame dispatch, handle resolution, sequence resumption, scene loading.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"

using namespace grit;

namespace {

// The hook is a single increment, so both dispatch benchmarks time the call rather than its body.
struct Trivial : Component {
    int counter = 0;
    void onFrame() override { ++counter; }
};

void BM_FrameDispatch_Engine(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 10000; ++i)
        engine.createObject("o").addComponent<Trivial>();
    // One step off the clock, so that whatever the engine does once for 10,000 new components
    // stays out of the timed steps.
    engine.step(0.001);
    for (auto _ : state)
        engine.step(0.001);  // no fixed step at this frame time
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameDispatch_Engine);

// The floor to hold BM_FrameDispatch_Engine against: the same 10,000 virtual calls through a plain
// pointer list. The engine is never stepped here.
void BM_FrameDispatch_Raw(benchmark::State& state) {
    Engine engine;
    std::vector<Component*> list;
    for (int i = 0; i < 10000; ++i)
        list.push_back(&engine.createObject("o").addComponent<Trivial>());
    for (auto _ : state) {
        for (Component* c : list)
            c->onFrame();
        // Makes the counters count as observed after each pass; otherwise the compiler could merge
        // or drop the increments.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameDispatch_Raw);

void BM_RefGet(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < 1000; ++i)
        engine.createObject("filler");
    Ref<Trivial> ref(&engine.createObject("t").addComponent<Trivial>());
    for (auto _ : state) {
        Trivial* t = ref.get();
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_RefGet);

struct Waiter : Component {
    // Never finishes: each resumption runs to the next co_await and suspends again, so the same
    // 10,000 sequences last for the whole benchmark.
    Sequence loop() {
        for (;;)
            co_await wait::nextFrame();
    }
};

void BM_SequenceResume(benchmark::State& state) {
    Engine engine;
    auto& w = engine.createObject("w").addComponent<Waiter>();
    for (int i = 0; i < 10000; ++i)
        w.startSequence(w.loop());
    engine.step(0.001);
    for (auto _ : state)
        engine.step(0.001);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SequenceResume);

// One field each of number, vector, object reference and string. The names given in reflect() are
// the keys bigScene() writes, so the two change together.
struct Linked : Component {
    float speed = 1;
    Vec3 offset;
    Ref<SceneObject> target;
    std::string label;
    static void reflect(TypeBuilder<Linked>& t) {
        t.field("speed", &Linked::speed)
            .field("offset", &Linked::offset)
            .field("target", &Linked::target)
            .field("label", &Linked::label);
    }
};

// Object i refers to object i / 2: o5 to o2, o1 and o0 both to o0. As i / 2 is never above i,
// every reference names an id in the scene, if need be the object's own.
std::string bigScene(int objects) {
    std::string s = R"({"format": "gritline-scene", "version": 1, "objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) s += ",";
        s +=
            R"({"name": "o)" + std::to_string(i) + R"(", "id": "o)" + std::to_string(i) +
            R"(", "position": [1, 2, 3], "components": [{"type": "Linked", "fields": {"speed": 2, "offset": [0, 1, 0], "label": "x", "target": {"ref": "#o)" +
            std::to_string(i / 2) + R"("}}}]})";
    }
    return s + "]}";
}

// Peak resident memory from Linux's process status. substr(6) drops "VmHWM:", and stol skips the
// blanks and stops before the unit. Gives 0 where the file or the line is absent.
long peakRssKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void BM_SceneLoad(benchmark::State& state) {
    Engine engine;
    engine.types().add<Linked>("Linked");
    ContentLibrary& lib = installContent(engine, {.root = "/nonexistent"});
    lib.addSceneText("Big", bigScene(5000));
    for (auto _ : state) {
        if (!engine.loadNow("Big")) state.SkipWithError("load failed");
    }
    state.counters["objects"] = static_cast<double>(engine.objectCount());
    // The peak belongs to the whole process, so benchmarks run earlier in the same binary can
    // raise it.
    state.counters["peak_rss_MB"] = static_cast<double>(peakRssKb()) / 1024.0;
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

}  // namespace
