// Building one frame's input state from its platform events.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/input/input.h"

namespace {

using namespace grit::input;

void BM_InputFrame(benchmark::State& state) {
    Input input;
    // 50 events of a busy frame: keys down and up, mouse motion, buttons, wheel, four fingers
    // (coming down again each frame replaces their records, so every frame starts alike).
    std::vector<InputEvent> events;
    const Key keys[] = {Key::W, Key::A, Key::S, Key::D, Key::LeftShift, Key::F, Key::E, Key::R};
    for (int i = 0; i < 8; ++i)
        events.push_back(InputEvent::key(EventType::KeyDown, keys[i]));
    for (int i = 0; i < 18; ++i)
        events.push_back(InputEvent::mouseMove(100.0f + float(i), 200, 1, -0.5f));
    events.push_back(InputEvent::mouseButton(EventType::MouseDown, MouseButton::Left, 120, 200));
    events.push_back(InputEvent::mouseButton(EventType::MouseUp, MouseButton::Left, 120, 200));
    events.push_back(InputEvent::wheel(1));
    for (int i = 0; i < 4; ++i)
        events.push_back(InputEvent::touch(EventType::TouchDown, i, 10, 10));
    for (int i = 0; i < 8; ++i)
        events.push_back(InputEvent::touch(EventType::TouchMove, i % 4, 12.0f + float(i), 10));
    for (int i = 0; i < 8; ++i)
        events.push_back(InputEvent::key(EventType::KeyUp, keys[i]));
    events.push_back(InputEvent::padAxis(PadAxis::LeftX, 0.5f));
    while (events.size() < 50)
        events.push_back(InputEvent::padAxis(PadAxis::RightY, -0.3f));
    std::vector<InputEvent> release;
    for (int i = 0; i < 4; ++i)
        release.push_back(InputEvent::touch(EventType::TouchUp, i, 10, 10));
    for (auto _ : state) {
        input.beginFrame(events, 1.0 / 60);
        benchmark::DoNotOptimize(input.axis("Horizontal"));
    }
    state.counters["events"] = static_cast<double>(events.size());
}
BENCHMARK(BM_InputFrame);

}  // namespace
