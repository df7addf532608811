// UI frame cost: laying out a HUD and building its draw list, and dispatching touches.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace grit;

// Measures two costs of the UI with no window: laying out and drawing a HUD whose labels change,
// and dispatching dragged pointers. Hud owns an engine with a UiSystem and one root canvas, and
// widget() hangs placed objects under that canvas or a given parent. The first benchmark rewrites
// ten labels and lays out again in each iteration. The second lays out once, presses its pointers,
// and then times only queueing and dispatching their moves.
struct Hud {
    Engine engine;
    // Initialised from engine, so it must stay declared after it; the engine takes ownership and
    // this is only a reference.
    UiSystem& ui = engine.addSystem(std::make_unique<UiSystem>());
    SceneObject* canvas = nullptr;

    Hud() {
        registerUiTypes(engine.types());
        ui.setScreenSize(2400, 1080);
        canvas = &engine.createObject("HUD");
        canvas->addComponent<RectTransform>();
        canvas->addComponent<Canvas>().matchWidthOrHeight = 1;
    }
    SceneObject& widget(const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pos,
                        Vec2 size) {
        SceneObject& o = engine.createObject(name, parent ? parent : canvas);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = rt.anchorMax = anchor;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        return o;
    }
};

// 60 widgets: 4 panels with a canvas group, 26 images (two filled bars), 20 texts of which 10
// change every frame (ammo, timer, coins, FPS...), 10 buttons with icons.
void BM_UILayoutAndDraw(benchmark::State& state) {
    Hud hud;
    std::vector<Text*> changing;
    // Counts panels and children together: four panels of 1 + 14 make exactly 60.
    int made = 0;
    for (int p = 0; p < 4; ++p) {
        SceneObject& panel = hud.widget("panel" + std::to_string(p), nullptr,
                                        {0.25f * p + 0.125f, 0.5f}, {0, 0}, {400, 900});
        panel.addComponent<CanvasGroup>().alpha = 0.9f;
        ++made;
        for (int i = 0; i < 14 && made < 60; ++i) {
            // Rows step down by 60 from 400 to -380; at 50 high they leave gaps of 10 and stay
            // inside the 900 high panel.
            Vec2 pos{0, 400.0f - i * 60};
            SceneObject& w =
                hud.widget("w" + std::to_string(made), &panel, {0.5f, 0.5f}, pos, {360, 50});
            ++made;
            // Each panel gets five labels, three images, three buttons and three tinted images,
            // chosen by row.
            if (i < 5) {
                w.addComponent<Text>().text = "Label " + std::to_string(made);
                // The first ten labels are those of panels 0 and 1.
                if (changing.size() < 10) changing.push_back(w.getComponent<Text>());
            } else if (i < 8) {
                auto& img = w.addComponent<Image>();
                if (i == 5) {
                    img.type = Image::Type::Filled;
                    img.fillMethod =
                        p % 2 ? Image::FillMethod::Radial360 : Image::FillMethod::Horizontal;
                    img.fillAmount = 0.6f;
                }
            } else if (i < 11) {
                w.addComponent<Image>();
                w.addComponent<Button>();
            } else {
                w.addComponent<Image>().color = {0, 0, 0, 0.4f};
            }
        }
    }
    // Warm the glyph cache with every digit.
    for (int i = 0; i < 10; ++i) {
        // i * 1111111 is one digit seven times over (a single 0 for i = 0). The layout has to run
        // for each i, or only the last digit would reach it.
        for (Text* t : changing)
            t->text = std::to_string(i * 1111111);
        hud.ui.layout(true);
    }
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // Frame 1 gives "7/150" to "16/150"; the number moves by 7 per frame, so every one of
        // these labels differs from its last text.
        for (size_t i = 0; i < changing.size(); ++i)
            changing[i]->text = std::to_string(frame * 7 + i) + "/150";
        hud.ui.layout(true);
        benchmark::DoNotOptimize(hud.ui.drawList().vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(hud.ui.drawList().vertices.size());
    state.counters["commands"] = static_cast<double>(hud.ui.drawList().cmds.size());
}
BENCHMARK(BM_UILayoutAndDraw)->Unit(benchmark::kMicrosecond);

// The handlers only count, so the time measured is that of the dispatch and not of work done in
// response.
struct Touchable : Component, PointerHandler {
    int events = 0;
    void onPointerDown(const PointerEvent&) override { ++events; }
    void onDrag(const PointerEvent&) override { ++events; }
    void onPointerUp(const PointerEvent&) override { ++events; }
};

// 10 pointers held down and dragging over a grid of 200 widgets, one move each per frame.
void BM_PointerDispatch(benchmark::State& state) {
    Hud hud;
    hud.ui.setScreenSize(1920, 1080);
    for (int i = 0; i < 200; ++i) {
        // 20 columns by 10 rows of 96 x 108 cells fill the 1920 x 1080 screen; the offset of 48,
        // 54 centres each 90 x 100 widget in its cell.
        Vec2 pos{(i % 20) * 96.0f + 48, (i / 20) * 108.0f + 54};
        SceneObject& w = hud.widget("t" + std::to_string(i), nullptr, {0, 0}, pos, {90, 100});
        w.addComponent<Image>();
        w.addComponent<Touchable>();
    }
    // Once is enough: the widgets do not move afterwards, only the pointers do.
    hud.ui.layout(false);
    for (int p = 0; p < 10; ++p)
        hud.ui.pushPointer({p, {100.0f + p * 170, 500}, PointerPhase::Down});
    // Delivers the presses before timing starts; no Up is ever queued, so the pointers stay held
    // through the loop.
    hud.ui.dispatchPointers();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        // A sawtooth from 0 to 117 that drops back every 40 frames, so the pointers stay on screen
        // however long the run is: the rightmost reaches 1630 + 117 = 1747.
        float dx = static_cast<float>(frame % 40) * 3;
        for (int p = 0; p < 10; ++p)
            hud.ui.pushPointer({p, {100.0f + p * 170 + dx, 500.0f + dx}, PointerPhase::Move});
        hud.ui.dispatchPointers();
    }
}
BENCHMARK(BM_PointerDispatch)->Unit(benchmark::kMicrosecond);

}  // namespace
