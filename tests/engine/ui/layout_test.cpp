/*
 * Checks the screen rectangles that layout computes from anchors, pivots, offsets, canvas scale
 * and object scale. Each geometry test builds widgets through the fixture, runs a layout pass or a
 * whole frame, and compares the resulting rectangles with numbers worked out by hand. Coordinates
 * start at the bottom-left with y going up, and the expected values assume a 1920x1080 screen
 * until a test sets another size. Rectangles are results of the last pass, so a changed field
 * shows only after the next one. The last test looks up type and field names instead of geometry.
 */
#include <vector>

#include "tests/engine/ui/ui_fixture.h"

using namespace grit;
using namespace grit::test;

namespace {

struct LayoutTest : UiFixture {
    // Reads the rectangle stored by the last layout, so call it after ui.layout or frame. The
    // object must have a RectTransform, as the pointer is used unchecked.
    void expectRect(SceneObject& o, Rect2 want) {
        const Rect2& r = o.getComponent<RectTransform>()->screenRect();
        EXPECT_NEAR(r.min.x, want.min.x, 0.01f) << o.name();
        EXPECT_NEAR(r.min.y, want.min.y, 0.01f) << o.name();
        EXPECT_NEAR(r.max.x, want.max.x, 0.01f) << o.name();
        EXPECT_NEAR(r.max.y, want.max.y, 0.01f) << o.name();
    }
};

TEST_F(LayoutTest, AnchorsPivotAndOffsetsAtReferenceResolution) {
    // Bottom-left corner widget, pivot at its own corner.
    auto& corner = rect("corner", nullptr, {0, 0}, {0, 0}, {20, 30}, {100, 50}, {0, 0});
    // Top-right, pivot at its top-right corner, pushed inwards.
    auto& topRight = rect("topRight", nullptr, {1, 1}, {1, 1}, {-10, -10}, {200, 80}, {1, 1});
    // A bar stretched along the bottom with 40-unit margins and 60 units tall.
    auto& bar = rect("bar", nullptr, {0, 0}, {1, 0}, {0, 0}, {0, 60}, {0.5f, 0});
    // Replaces the position and size given above: the edges become 0 + 40 and 1920 - 40, hence 40
    // to 1880 below.
    bar.getComponent<RectTransform>()->setOffsets({40, 0}, {-40, 60});
    // A child filling its parent, minus 5 units on every side.
    auto& inner = rect("inner", &topRight, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    inner.getComponent<RectTransform>()->setOffsets({5, 5}, {-5, -5});
    ui.layout(false);
    expectRect(corner, {{20, 30}, {120, 80}});
    // The anchor is the screen corner (1920, 1080). Moved by -10 it puts the top-right at (1910,
    // 1070), and the 200x80 size reaches back to (1710, 990).
    expectRect(topRight, {{1710, 990}, {1910, 1070}});
    expectRect(bar, {{40, 0}, {1880, 60}});
    expectRect(inner, {{1715, 995}, {1905, 1065}});
    EXPECT_NEAR(bar.getComponent<RectTransform>()->offsetMin().x, 40, 1e-3);
    EXPECT_NEAR(bar.getComponent<RectTransform>()->offsetMax().x, -40, 1e-3);
}

TEST_F(LayoutTest, CanvasScalesToTheScreenByWidthOrHeight) {
    canvas->referenceResolution = {1920, 1080};
    auto& corner = rect("corner", nullptr, {1, 1}, {1, 1}, {0, 0}, {100, 100}, {1, 1});
    auto& centred = box("centred", {0, 0}, {200, 100});
    struct Case {
        int w, h;
        float match;
        float scale;
    };
    // 16:9 halves exactly; the wide phone screens differ by what they match.
    for (Case c : {Case{960, 540, 0, 0.5f}, Case{2400, 1080, 0, 1.25f}, Case{2400, 1080, 1, 1.0f},
                   Case{2520, 1080, 1, 1.0f}, Case{2520, 1080, 0.5f, 1.1456439f}}) {
        // Match 0 takes the width ratio, 2400 / 1920 = 1.25, and match 1 the height ratio, 1080 /
        // 1080 = 1. Halfway is the geometric mean, not the average: for 2520 wide, sqrt(1.3125 *
        // 1) = 1.1456.
        canvas->matchWidthOrHeight = c.match;
        ui.setScreenSize(c.w, c.h);
        ui.layout(false);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " +
                     std::to_string(c.match));
        EXPECT_NEAR(canvas->resolvedScale({float(c.w), float(c.h)}), c.scale, 1e-4);
        // A corner-anchored widget stays in its corner at any aspect ratio.
        expectRect(corner, {{c.w - 100 * c.scale, c.h - 100 * c.scale}, {float(c.w), float(c.h)}});
        // A centred one stays centred with its size scaled.
        expectRect(centred, {{c.w / 2.0f - 100 * c.scale, c.h / 2.0f - 50 * c.scale},
                             {c.w / 2.0f + 100 * c.scale, c.h / 2.0f + 50 * c.scale}});
    }
}

TEST_F(LayoutTest, ResizeDuringPlayMovesStretchedAndAnchoredRects) {
    canvas->matchWidthOrHeight = 1;  // keep the height: wider screens show more width
    auto& panel = rect("panel", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Its anchor is the middle of the panel's right edge, so the centre is at 1920 - 50 = 1870 and
    // moves to 2520 - 50 = 2470 after the resize, with the size unchanged.
    auto& right = rect("right", &panel, {1, 0.5f}, {1, 0.5f}, {-50, 0}, {100, 100});
    frame();
    expectRect(panel, {{0, 0}, {1920, 1080}});
    expectRect(right, {{1820, 490}, {1920, 590}});
    ui.setScreenSize(2520, 1080);  // 21:9
    frame();
    expectRect(panel, {{0, 0}, {2520, 1080}});
    expectRect(right, {{2420, 490}, {2520, 590}});
}

TEST_F(LayoutTest, ObjectScaleScalesAboutThePivotAndIsInherited) {
    auto& parent = box("parent", {0, 0}, {200, 200});
    parent.setLocalScale({2, 2, 1});
    auto& child = rect("child", &parent, {1, 1}, {1, 1}, {0, 0}, {10, 10}, {1, 1});
    ui.layout(false);
    // 200 units scaled by 2 are 400, spread evenly about the centre (960, 540) because the pivot
    // is there.
    expectRect(parent, {{760, 340}, {1160, 740}});
    // The child has no scale of its own, yet its 10 units cover 20 on screen, and it still touches
    // the parent's scaled corner.
    expectRect(child, {{1140, 720}, {1160, 740}});
    Vec2 local;
    // Local points are measured from the pivot in unscaled units: (1060 - 960) / 2 = 50.
    ASSERT_TRUE(parent.getComponent<RectTransform>()->screenPointToLocal({1060, 540}, local));
    EXPECT_NEAR(local.x, 50, 1e-4);
    EXPECT_NEAR(local.y, 0, 1e-4);
}

TEST_F(LayoutTest, InactiveObjectsAreSkippedAndObjectsWithoutRectFillTheirParent) {
    auto& panel = box("panel", {0, 0}, {400, 200});
    SceneObject& plain = engine.createObject("plain", &panel);
    // Its parent has no RectTransform, so the anchors refer to the panel's rectangle, whose
    // bottom-left is (760, 440).
    auto& leaf = rect("leaf", &plain, {0, 0}, {0, 0}, {0, 0}, {10, 10}, {0, 0});
    ui.layout(false);
    expectRect(leaf, {{760, 440}, {770, 450}});
    panel.setActive(false);
    // Were the leaf laid out again, it would start at (810, 490). The old rectangle below shows
    // that the pass left it alone.
    leaf.getComponent<RectTransform>()->anchoredPosition = {50, 50};
    ui.layout(false);
    expectRect(leaf, {{760, 440}, {770, 450}});  // not laid out while hidden
}

TEST_F(LayoutTest, SceneFieldsAreRegistered) {
    // The UI types scene files name, each with fields the shipped scenes set.
    const struct {
        const char* type;
        // An empty list still checks that the type itself is registered.
        std::vector<const char*> fields;
    } types[] = {
        {"RectTransform", {"anchorMin", "sizeDelta"}},
        {"Canvas", {}},
        {"CanvasGroup", {}},
        {"Mask", {}},
        {"Image", {"color", "raycastTarget", "visible", "sprite", "fillAmount", "preserveAspect"}},
        {"Text", {}},
        {"Button", {"onClick", "raycastTarget"}},
        {"Slider", {}},
    };
    for (const auto& t : types) {
        const TypeInfo* info = engine.types().find(t.type);
        // Must be an ASSERT: the field loop below uses info and cannot go on with null.
        ASSERT_NE(info, nullptr) << t.type;
        for (const char* f : t.fields)
            EXPECT_NE(info->field(f), nullptr) << t.type << "." << f;
    }
}

}  // namespace
