// The sample panel drawn offscreen with GL, against tests/golden/ui_sample_panel.png (skipped
// where no GL context can be made). GRITLINE_UPDATE_GOLDEN=1 rewrites it after a deliberate
// change.
#include "engine/input/input_system.h"
#include "engine/platform/window.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/ui/gl_draw.h"
#include "engine/ui/platform_pointers.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/image_compare.h"

using namespace grit;
using namespace grit::test;

namespace {

// A quarter of 1920x1080 each way, so the panel's reference units map to pixels at 4 to 1. The
// stored golden picture depends on this size.
constexpr int kW = 480, kH = 270;

// Makes an offscreen window before each test, as the GL work in the bodies needs its context.
// Where none can be made, the skip leaves SetUp early and the body does not run. The window is a
// fixture member, so it outlives the drawers, renderers and engines that the bodies hold as
// locals.
struct ScreenshotTest : ::testing::Test {
    std::unique_ptr<Window> window;
    void SetUp() override {
        WindowOptions o;
        o.offscreen = true;
        o.width = kW;
        o.height = kH;
        std::string error;
        window = Window::create(o, error);
        if (!window) GTEST_SKIP() << "no offscreen GL here: " << error;
        render::detectGlKind();
    }
};

/// A menu panel: title, a masked list, two buttons (one disabled), a health bar and a radial
/// cooldown, on a canvas whose reference resolution is four times the target.
void buildPanel(UiFixture& f) {
    f.canvas->referenceResolution = {1920, 1080};
    auto& bg = f.rect("bg", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0}).addComponent<Image>();
    bg.color = {0.10f, 0.12f, 0.16f, 1};
    auto& panel = f.box("panel", {0, 0}, {1200, 800});
    panel.addComponent<Image>().color = {0.2f, 0.24f, 0.3f, 0.95f};
    // Stretched between the panel's top corners, where a negative width is taken off the span:
    // 1200 - 80 = 1120 units wide.
    auto& title = f.rect("title", &panel, {0, 1}, {1, 1}, {0, -20}, {-80, 140}, {0.5f, 1});
    auto& t = title.addComponent<Text>();
    t.text = "Mission complete";
    t.fontSize = 96;
    t.alignment = Text::Align::MiddleCenter;
    t.color = {1, 0.85f, 0.3f, 1};

    auto& list = f.rect("list", &panel, {0, 0.5f}, {0, 0.5f}, {60, 40}, {500, 260}, {0, 0.5f});
    list.addComponent<Image>().color = {0, 0, 0, 0.35f};
    list.addComponent<Mask>();
    // The rows are 400 units tall and start 20 below the top of a 260 unit list, so their
    // rectangle runs 160 units past its lower edge, where the mask has to cut.
    auto& rows = f.rect("rows", &list, {0, 1}, {1, 1}, {20, -20}, {-40, 400}, {0, 1});
    auto& rowsText = rows.addComponent<Text>();
    rowsText.text =
        "Coins +300\nLevel 4 unlocked\nBest time 02:59\nThis line is cut off by the mask";
    rowsText.fontSize = 44;

    auto& health =
        f.rect("health", &panel, {0.5f, 0.5f}, {1, 0.5f}, {0, 100}, {-60, 50}, {0, 0.5f});
    health.addComponent<Image>().color = {0.05f, 0.05f, 0.05f, 1};
    // Covers the whole dark bar, so whatever fillAmount leaves out shows the bar's own colour.
    auto& fill = f.rect("fill", &health, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& fillImage = fill.addComponent<Image>();
    fillImage.color = {0.85f, 0.15f, 0.15f, 1};
    fillImage.type = Image::Type::Filled;
    fillImage.fillAmount = 0.35f;

    auto& radial = f.rect("cooldown", &panel, {0.75f, 0.5f}, {0.75f, 0.5f}, {0, -80}, {200, 200});
    auto& r = radial.addComponent<Image>();
    r.color = {0.3f, 0.8f, 1, 1};
    r.type = Image::Type::Filled;
    r.fillMethod = Image::FillMethod::Radial360;
    r.fillOrigin = 2;
    r.fillAmount = 0.7f;

    const char* names[2] = {"Next", "Menu"};
    for (int i = 0; i < 2; ++i) {
        // The centres lie 440 units apart and each button is 380 wide, which leaves a gap of 60 in
        // the middle.
        auto& b = f.rect(names[i], &panel, {0.5f, 0}, {0.5f, 0}, {i == 0 ? -220.0f : 220.0f, 60},
                         {380, 120}, {0.5f, 0});
        b.addComponent<Image>().color = {0.25f, 0.55f, 0.3f, 1};
        auto& button = b.addComponent<Button>();
        // Only "Next" can be used. Both images get the same colour, so a disabled look has to come
        // from the Button.
        button.interactable = i == 0;
        auto& label = f.rect("label", &b, {0, 0}, {1, 1}, {0, 0}, {0, 0}).addComponent<Text>();
        label.text = names[i];
        label.fontSize = 64;
        label.alignment = Text::Align::MiddleCenter;
    }
}

// Lets a test body create a UiFixture as a plain local object: the empty TestBody fills in gtest's
// pure virtual one. gtest does not run such an object, so its SetUp is not called either, and the
// fixture has to be usable once constructed.
struct PanelFixture : UiFixture {
    void TestBody() override {}
};

TEST_F(ScreenshotTest, SamplePanelMatchesGolden) {
    PanelFixture f;
    f.ui.setScreenSize(kW, kH);
    // Shared with the UI, so that the test can still read the draw count after the frame.
    auto drawer = std::make_shared<GlUiDrawer>();
    ASSERT_TRUE(drawer->ok());
    f.ui.setDrawer(drawer);
    buildPanel(f);
    glClearColor(0, 0, 0, 1);
    // The clear must come before the frame, so that leftovers in the framebuffer cannot reach the
    // comparison.
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    f.frame();
    EXPECT_GT(drawer->drawCalls(), 0);
    render::Image shot;
    render::readFramebuffer(kW, kH, shot);
    EXPECT_TRUE(hasDetail(shot));
    // Strict enough that a fill amount off by a tenth fails.
    EXPECT_TRUE(matchesGolden(shot, "ui_sample_panel", {.perPixel = 24, .maxShare = 0.001}));
}

// No drawer and no screen size are set by hand here: with a RenderSystem in the engine, the UI
// must take up both during the frame. An opaque red image covers the screen, so the centre pixel
// has to be exactly red.
TEST_F(ScreenshotTest, WithARendererTheUiDrawsItselfAtTheTargetSize) {
    PanelFixture f;
    auto& renderer = f.engine.addSystem(std::make_unique<render::RenderSystem>());
    ASSERT_TRUE(renderer.ok());
    renderer.setTargetSize(kW, kH);
    auto& img = f.rect("cover", nullptr, {0, 0}, {1, 1}, {0, 0}, {0, 0}).addComponent<Image>();
    img.color = {1, 0, 0, 1};
    f.frame();
    EXPECT_EQ(f.ui.screenSize(), (Vec2{kW, kH}));
    render::Image shot;
    render::readFramebuffer(kW, kH, shot);
    const uint8_t* p = shot.at(kW / 2, kH / 2);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
}

TEST_F(ScreenshotTest, PointersAreScaledToASmallerRenderTarget) {
    Engine engine;
    auto& input = engine.addSystem(std::make_unique<input::InputSystem>());
    UiSystem& ui = installUi(engine);
    auto& renderer = engine.addSystem(std::make_unique<render::RenderSystem>());
    ASSERT_TRUE(renderer.ok());
    renderer.setTargetSize(kW, kH);  // the drawable is twice as large
    SceneObject& c = engine.createObject("Canvas");
    c.addComponent<RectTransform>();
    c.addComponent<Canvas>();
    SceneObject& w = engine.createObject("centre", &c);
    w.addComponent<RectTransform>().sizeDelta = {100, 100};
    auto& rec = w.addComponent<Recorder>();
    // Reports a drawable of 960x540 while the render target stays 480x270.
    input::InputEvent size = input::InputEvent::of(input::EventType::Resize);
    size.x = kW * 2;
    size.y = kH * 2;
    input.queue(size);
    // The resize needs its own frame, so that the sizes are known and the widget is laid out
    // before the touch arrives.
    stepFrames(engine, 1);
    // (480, 270) is the centre of the drawable and halves to (240, 135), the centre of the target.
    // Unscaled it would land on the target's edge and miss the widget.
    input.queue(input::InputEvent::touch(input::EventType::TouchDown, 0, kW, kH));
    stepFrames(engine, 1);
    // An ASSERT, because the lines below read the last recorded event and there must be one.
    ASSERT_EQ(rec.count("down"), 1);
    EXPECT_FLOAT_EQ(rec.events.back().position.x, kW / 2.0f);
    EXPECT_FLOAT_EQ(rec.events.back().position.y, kH / 2.0f);
    EXPECT_EQ(ui.screenSize(), (Vec2{kW, kH}));
}

}  // namespace
