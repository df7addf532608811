#pragma once
// A headless engine with the UI system on a 1920x1080 screen, and helpers to build widgets.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/pointer_handler.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "tests/support/manual_clock.h"

namespace grit::test {

/// Records every pointer callback as "down@-1" style entries.
struct Recorder : Component, PointerHandler {
    std::vector<std::string> calls;
    std::vector<PointerEvent> events;
    void note(const char* what, const PointerEvent& e) {
        calls.push_back(std::string(what) + "@" + std::to_string(e.pointerId));
        events.push_back(e);
    }
    void onPointerEnter(const PointerEvent& e) override { note("enter", e); }
    void onPointerExit(const PointerEvent& e) override { note("exit", e); }
    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }
    void onPointerClick(const PointerEvent& e) override { note("click", e); }
    void onDragBegin(const PointerEvent& e) override { note("dragbegin", e); }
    void onDrag(const PointerEvent& e) override { note("drag", e); }
    void onDragEnd(const PointerEvent& e) override { note("dragend", e); }
    int count(const std::string& what) const {
        int n = 0;
        for (const auto& c : calls)
            if (c.rfind(what + "@", 0) == 0) ++n;
        return n;
    }
};

struct UiFixture : ::testing::Test {
    Engine engine;
    UiSystem& ui;
    SceneObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;

    UiFixture() : UiFixture(UiConfig{}) {}
    explicit UiFixture(UiConfig config)
        : ui(engine.addSystem(std::make_unique<UiSystem>(std::move(config)))) {
        registerUiTypes(engine.types());
        ui.setScreenSize(1920, 1080);
        canvasObject = &engine.createObject("Canvas");
        canvasObject->addComponent<RectTransform>();
        canvas = &canvasObject->addComponent<Canvas>();
    }

    /// A rect under `parent` (the canvas when null) with the given anchors, pivot, position and
    /// size.
    SceneObject& rect(const std::string& name, SceneObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                      Vec2 pos, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
        SceneObject& o = engine.createObject(name, parent ? parent : canvasObject);
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.anchoredPosition = pos;
        rt.sizeDelta = size;
        rt.pivot = pivot;
        return o;
    }
    /// A centred box of `size` at `pos` from the canvas centre.
    SceneObject& box(const std::string& name, Vec2 pos, Vec2 size, SceneObject* parent = nullptr) {
        return rect(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
    }

    void press(Vec2 p, int id = kMousePointerId) { ui.pushPointer({id, p, PointerPhase::Down}); }
    void move(Vec2 p, int id = kMousePointerId) { ui.pushPointer({id, p, PointerPhase::Move}); }
    void release(Vec2 p, int id = kMousePointerId) { ui.pushPointer({id, p, PointerPhase::Up}); }
    void frame(int n = 1) { stepFrames(engine, n); }
    static Vec2 centre() { return {960, 540}; }
};

}  // namespace grit::test
