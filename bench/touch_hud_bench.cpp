// One frame of the shipped touch HUD on a 2340 x 1080 phone screen: laid out, its draw list
// built, and fed three moving fingers (the stick, the look area and a dragged fire button), with
// the HUD's own components (manager, press animation, stick, look areas, layout) running.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/assets/content_library.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/setup/engine_setup.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/common/input_mode.h"
#include "game/registry.h"

namespace {

using grit::input::EventType;
using grit::input::InputEvent;

void BM_TouchHUD_Frame(benchmark::State& state) {
    grit::Engine engine;
    const grit::EngineSystems systems =
        grit::setUpEngine(engine, {.parts = grit::kContentPart | grit::kInputPart | grit::kUiPart});
    game::registerGameTypes(engine.types());
    game::InputMode::of(engine).forceTouch = true;
    constexpr float kW = 2340, kH = 1080;
    InputEvent size = InputEvent::of(EventType::Resize);
    size.x = kW;
    size.y = kH;
    systems.input->queue(size);
    grit::SceneObject& canvas = engine.createObject("GameCanvas");
    canvas.addComponent<grit::Canvas>().matchWidthOrHeight = 1;
    if (!systems.content->instantiate("templates/hud/game_hud.json", &canvas)) {
        state.SkipWithError("the HUD template did not load");
        return;
    }
    constexpr double kFrame = 1.0 / 60.0;
    for (int i = 0; i < 12; ++i)
        engine.step(kFrame);  // the touch panel is up

    // Window pixels, y down: the stick (bottom left), open ground, the fire button.
    const grit::Vec2 start[3] = {{270, kH - 270}, {kW * 0.55f, kH * 0.4f}, {kW - 250, kH - 250}};
    auto& input = *systems.input;
    for (int f = 0; f < 3; ++f)
        input.queue(InputEvent::touch(EventType::TouchDown, f, start[f].x, start[f].y));
    engine.step(kFrame);
    int frame = 0;
    for (auto _ : state) {
        const float a = 0.1f * static_cast<float>(++frame);
        for (int f = 0; f < 3; ++f)
            input.queue(InputEvent::touch(EventType::TouchMove, f,
                                          start[f].x + 60 * std::cos(a + f),
                                          start[f].y + 60 * std::sin(a + f)));
        engine.step(kFrame);
    }
    auto* ui = engine.system<grit::UiSystem>();
    state.counters["vertices"] = static_cast<double>(ui->drawList().vertices.size());
}
BENCHMARK(BM_TouchHUD_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace
