#include <cmath>

#include "engine/render/image.h"
#include "engine/ui/font_cache.h"
#include "engine/ui/texture_store.h"
#include "engine/ui/utf8.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/support/hostile_files.h"

using namespace grit;
using namespace grit::test;

namespace {

struct Menu : Component {
    int plays = 0;
    std::string lastScene;
    float lastVolume = -1;
    void Play() { ++plays; }
    void Load(std::string scene) { lastScene = scene; }
    void Volume(float v) { lastVolume = v; }
    static void reflect(TypeBuilder<Menu>& t) {
        t.method("Play", &Menu::Play).method("Load", &Menu::Load).method("Volume", &Menu::Volume);
    }
};

struct ButtonTest : UiFixture {
    SceneObject& menuObject = engine.createObject("Menu");
    Menu& menu = menuObject.addComponent<Menu>();
    SceneObject& buttonObject = box("Start", {0, 0}, {200, 80});
    Image& image = buttonObject.addComponent<Image>();
    Button& button = buttonObject.addComponent<Button>();

    ButtonTest() { engine.types().add<Menu>("Menu"); }
    void click() {
        press(centre());
        release(centre());
        frame();
    }
};

TEST_F(ButtonTest, BoundCallsRunThroughTheRegistryThenListeners) {
    std::vector<std::string> order;
    button.onClick.push_back({&menuObject, "Play", CallArg::none()});
    button.onClick.push_back({&menuObject, "Load", CallArg::ofString("GamePlay")});
    button.addListener(
        [&] { order.push_back("listener saw plays=" + std::to_string(menu.plays)); });
    frame();
    click();
    EXPECT_EQ(menu.plays, 1);
    EXPECT_EQ(menu.lastScene, "GamePlay");
    EXPECT_EQ(order, (std::vector<std::string>{"listener saw plays=1"}));
}

TEST_F(ButtonTest, RemoveAllClearsOnlyRunTimeListeners) {
    button.onClick.push_back({&menuObject, "Play", CallArg::none()});
    int a = 0, b = 0;
    auto idA = button.addListener([&] { ++a; });
    button.addListener([&] { ++b; });
    frame();
    click();
    EXPECT_TRUE(button.removeListener(idA));
    EXPECT_FALSE(button.removeListener(idA));
    click();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    button.removeAllListeners();
    click();
    EXPECT_EQ(b, 2);
    EXPECT_EQ(menu.plays, 3);  // the scene's binding survives "remove all"
    EXPECT_EQ(button.listenerCount(), 0u);
}

TEST_F(ButtonTest, ListenerMayRemoveItselfOrDestroyTheButton) {
    int n = 0;
    Button::ListenerId self = 0;
    self = button.addListener([&] {
        ++n;
        button.removeListener(self);
    });
    button.addListener([&] { engine.destroy(buttonObject); });
    button.addListener([&] { ++n; });  // still runs: the button lives until the end of the frame
    frame();
    click();
    EXPECT_EQ(n, 2);
    EXPECT_EQ(engine.findByName("Start", true), nullptr);
}

TEST_F(ButtonTest, BadBindingsAreLoggedNotFatal) {
    LogCapture logs;
    SceneObject& gone = engine.createObject("Gone");
    button.onClick.push_back({&menuObject, "NoSuchMethod", CallArg::none()});
    button.onClick.push_back({&gone, "Play", CallArg::none()});
    button.onClick.push_back({&menuObject, "Play", CallArg::none()});
    engine.destroy(gone);
    frame();
    click();
    EXPECT_EQ(menu.plays, 1);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "NoSuchMethod"));
    EXPECT_TRUE(logs.contains(LogLevel::Error, "no live target"));
}

TEST_F(ButtonTest, TintsFollowStateAndInteractable) {
    button.normalColor = {1, 1, 1, 1};
    button.highlightedColor = {0.9f, 0.9f, 0.9f, 1};
    button.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    button.disabledColor = {0.2f, 0.2f, 0.2f, 0.5f};
    frame();
    EXPECT_EQ(image.tint, button.normalColor);
    move(centre());
    frame();
    EXPECT_EQ(image.tint, button.highlightedColor);
    press(centre());
    frame();
    EXPECT_EQ(image.tint, button.pressedColor);
    move({10, 10});  // still held, but off the button
    frame();
    EXPECT_EQ(image.tint, button.normalColor);
    release({10, 10});
    frame();
    EXPECT_EQ(button.clickCount(), 0);

    button.interactable = false;
    frame();
    EXPECT_EQ(image.tint, button.disabledColor);
    click();
    EXPECT_EQ(button.clickCount(), 0);
    // A canvas group that switches interaction off disables the button the same way.
    button.interactable = true;
    canvasObject->addComponent<CanvasGroup>().interactable = false;
    click();
    EXPECT_EQ(button.clickCount(), 0);
    EXPECT_EQ(image.tint, button.disabledColor);
}

TEST_F(ButtonTest, StaysClickableWithItsImageHidden) {
    image.visible = false;
    frame();
    click();
    EXPECT_EQ(button.clickCount(), 1);
}

TEST_F(ButtonTest, BindingsComeFromSceneFields) {
    const TypeInfo* type = engine.types().find("Button");
    ASSERT_NE(type, nullptr);
    struct ByName : RefResolver {
        Engine& engine;
        explicit ByName(Engine& e) : engine(e) {}
        bool resolve(const std::string& ref, SceneObject*& out, std::string& error) override {
            out = engine.findByName(ref, true);
            if (!out) error = "no object " + ref;
            return out != nullptr;
        }
    } resolver(engine);
    FieldContext ctx;
    ctx.resolver = &resolver;
    auto json = nlohmann::json::parse(R"([
        {"target": {"ref": "Menu"}, "method": "Volume", "argument": {"float": 0.25}},
        {"target": {"ref": "Menu"}, "method": "Play"}])");
    ASSERT_TRUE(type->field("onClick")->decode(button, json, ctx)) << ctx.error;
    frame();
    click();
    EXPECT_FLOAT_EQ(menu.lastVolume, 0.25f);
    EXPECT_EQ(menu.plays, 1);

    auto bad = nlohmann::json::parse(
        R"([{"target": {"ref": "Menu"}, "method": "Play", "argument": {"colour": 1}}])");
    EXPECT_FALSE(type->field("onClick")->decode(button, bad, ctx));
    EXPECT_NE(ctx.error.find("colour"), std::string::npos);
}

TEST_F(UiFixture, SliderFollowsThePointerAndNotifies) {
    auto& s = box("slider", {0, 0}, {400, 40});
    auto& slider = s.addComponent<Slider>();
    auto& fill = rect("fill", &s, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    fill.addComponent<Image>();
    slider.fillRect = fill.getComponent<RectTransform>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    std::vector<float> seen;
    slider.addListener([&](float v) { seen.push_back(v); });
    frame();
    press({760 + 100, 540});  // a quarter along
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 3);  // 2.5 rounds to whole numbers
    move({760 + 390, 540});
    move({2000, 540});  // past the end: clamped
    release({2000, 540});
    frame();
    EXPECT_FLOAT_EQ(slider.value(), 10);
    EXPECT_EQ(seen, (std::vector<float>{
                        3,
                        10,
                    }));
    const Rect2& fr = fill.getComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(fr.max.x, 1160, 0.01);
    slider.setValueWithoutNotify(5);
    frame();
    slider.maxValue = 4.5f;
    slider.setValueWithoutNotify(100);
    EXPECT_FLOAT_EQ(slider.value(), 4);  // whole numbers stay inside the range
    slider.maxValue = 10;
    slider.setValueWithoutNotify(5);
    frame();
    EXPECT_NEAR(fill.getComponent<RectTransform>()->screenRect().max.x, 960, 0.01);
    EXPECT_EQ(seen.size(), 2u);
}

// --- Graphics -----------------------------------------------------------------------------

float triangleArea(const UiDrawList& dl, uint32_t first, uint32_t count) {
    float area = 0;
    for (uint32_t i = first; i < first + count; i += 3) {
        const UiVertex& a = dl.vertices[dl.indices[i]];
        const UiVertex& b = dl.vertices[dl.indices[i + 1]];
        const UiVertex& c = dl.vertices[dl.indices[i + 2]];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

Rect2 bounds(const UiDrawList& dl) {
    Rect2 r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (uint32_t i : dl.indices) {
        const UiVertex& v = dl.vertices[i];
        r.min = {std::min(r.min.x, v.x), std::min(r.min.y, v.y)};
        r.max = {std::max(r.max.x, v.x), std::max(r.max.y, v.y)};
    }
    return r;
}

struct FillCase {
    Image::FillMethod method;
    int origin;
    float amount;
    Rect2 expectBounds;  // on a 200 x 100 image centred at (960, 540)
    float expectArea;
};

struct FillTest : UiFixture, ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, FillAmountShapesTheMesh) {
    const FillCase& c = GetParam();
    auto& o = box("bar", {0, 0}, {200, 100});
    auto& img = o.addComponent<Image>();
    img.type = Image::Type::Filled;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillAmount = c.amount;
    frame();
    const UiDrawList& dl = ui.drawList();
    if (c.expectArea == 0) {
        EXPECT_TRUE(dl.indices.empty());
        return;
    }
    ASSERT_EQ(dl.cmds.size(), 1u);
    EXPECT_NEAR(triangleArea(dl, 0, dl.cmds[0].indexCount), c.expectArea, 1);
    Rect2 b = bounds(dl);
    EXPECT_NEAR(b.min.x, c.expectBounds.min.x, 0.01);
    EXPECT_NEAR(b.min.y, c.expectBounds.min.y, 0.01);
    EXPECT_NEAR(b.max.x, c.expectBounds.max.x, 0.01);
    EXPECT_NEAR(b.max.y, c.expectBounds.max.y, 0.01);
}

using FM = Image::FillMethod;
INSTANTIATE_TEST_SUITE_P(
    Fills, FillTest,
    ::testing::Values(
        FillCase{FM::Horizontal, 0, 0.25f, {{860, 490}, {910, 590}}, 5000},
        FillCase{FM::Horizontal, 1, 0.25f, {{1010, 490}, {1060, 590}}, 5000},
        FillCase{FM::Vertical, 0, 0.3f, {{860, 490}, {1060, 520}}, 6000},
        FillCase{FM::Vertical, 1, 0.3f, {{860, 560}, {1060, 590}}, 6000},
        FillCase{FM::Horizontal, 0, -1.0f, {}, 0},                            // clamped to nothing
        FillCase{FM::Horizontal, 0, 7.0f, {{860, 490}, {1060, 590}}, 20000},  // clamped to full
        // Radial from the bottom, clockwise: a quarter covers the lower-left quadrant.
        FillCase{FM::Radial360, 0, 0.25f, {{860, 490}, {960, 540}}, 5000},
        FillCase{FM::Radial360, 0, 0.5f, {{860, 490}, {960, 590}}, 10000},
        FillCase{FM::Radial360, 2, 0.75f, {{860, 490}, {1060, 590}}, 15000},
        FillCase{FM::Radial360, 0, 1.0f, {{860, 490}, {1060, 590}}, 20000}));

TEST_F(UiFixture, CanvasGroupAlphaMultipliesIntoChildren) {
    auto& panel = box("panel", {0, 0}, {400, 400});
    panel.addComponent<CanvasGroup>().alpha = 0.5f;
    auto& inner = box("inner", {0, 0}, {200, 200}, &panel);
    inner.addComponent<CanvasGroup>().alpha = 0.5f;
    auto& img = box("img", {0, 0}, {100, 100}, &inner).addComponent<Image>();
    img.color = {1, 0, 0, 0.8f};
    frame();
    ASSERT_EQ(ui.drawList().vertices.size(), 4u);
    EXPECT_EQ(ui.drawList().vertices[0].a, 51);  // 0.8 x 0.5 x 0.5 = 0.2
    EXPECT_EQ(ui.drawList().vertices[0].r, 255);
    panel.getComponent<CanvasGroup>()->alpha = 0;
    frame();
    EXPECT_TRUE(ui.drawList().vertices.empty());  // nothing to draw at alpha 0
}

TEST_F(UiFixture, VisibleFlagAndPreserveAspect) {
    auto& o = box("img", {0, 0}, {400, 100});
    auto& img = o.addComponent<Image>();
    img.preserveAspect = true;
    EXPECT_EQ(img.drawRect({{0, 0}, {400, 100}}, 50, 50), (Rect2{{150, 0}, {250, 100}}));
    EXPECT_EQ(img.drawRect({{0, 0}, {100, 400}}, 100, 50), (Rect2{{0, 175}, {100, 225}}));
    img.visible = false;
    frame();
    EXPECT_TRUE(ui.drawList().cmds.empty());
}

// A UI whose content folder is a fresh temporary one.
struct TempContent {
    test::TempDir dir;
};
struct UiTempContentFixture : TempContent, UiFixture {
    UiTempContentFixture() : UiFixture(UiConfig{dir.path()}) {}
};

TEST_F(UiTempContentFixture, SpriteFromPngKeepsItsPixelsAndAspect) {
    render::Image png;
    png.width = 4;
    png.height = 2;
    png.pixels.assign(4 * 2 * 4, 0);
    for (int i = 0; i < 8; ++i) {
        png.pixels[i * 4 + 0] = static_cast<uint8_t>(i * 30);  // a ramp, so rows and columns show
        png.pixels[i * 4 + 3] = 255;
    }
    const std::string path = "ui_sprite_test.png";
    std::string error;
    ASSERT_TRUE(render::writePng(dir.file(path), png, error)) << error;
    auto& img = box("img", {0, 0}, {200, 200}).addComponent<Image>();
    img.sprite = path;
    img.preserveAspect = true;
    frame();
    const UiDrawCmd& cmd = ui.drawList().cmds.at(0);
    const UiTexture& tex = ui.textures().get(cmd.texture);
    ASSERT_EQ(tex.width, 4);
    ASSERT_EQ(tex.height, 2);
    EXPECT_EQ(tex.rgba, png.pixels);
    EXPECT_FALSE(ui.sprites().get(path).placeholder);
    Rect2 b{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const UiVertex& v : ui.drawList().vertices) {
        b.min = {std::min(b.min.x, v.x), std::min(b.min.y, v.y)};
        b.max = {std::max(b.max.x, v.x), std::max(b.max.y, v.y)};
    }
    EXPECT_EQ(b, (Rect2{{860, 490}, {1060, 590}}));  // 2:1 inside the 200 x 200 rect
}

TEST_F(UiFixture, MissingSpriteIsLoggedAndShownMagenta) {
    LogCapture logs;
    auto& img = box("img", {0, 0}, {10, 10}).addComponent<Image>();
    img.sprite = "sprites/no_such_sprite.png";
    frame();
    frame();
    EXPECT_EQ(logs.count("no_such_sprite.png"), 1);  // once, not every frame
    const UiDrawCmd& cmd = ui.drawList().cmds.at(0);
    const UiTexture& tex = ui.textures().get(cmd.texture);
    ASSERT_GE(tex.rgba.size(), 4u);
    EXPECT_EQ(tex.rgba[0], 255);
    EXPECT_EQ(tex.rgba[1], 0);
    EXPECT_EQ(tex.rgba[2], 255);
}

// Sprite and font paths come from scenes, which may be downloaded: only regular files inside
// the content folder load, whatever links lie on the way.
TEST(UiContentFiles, SpritesAndFontsStayInsideTheContentFolder) {
    const std::string source = std::string(GRITLINE_SOURCE_DIR) + "/content/";
    struct Kind {
        const char* ext;
        std::string sample;
        bool (*loads)(UiTextureStore&, const std::string& root, const std::string& path);
    };
    const Kind kinds[] = {
        {".png", source + "ui/arrow_left.png",
         [](UiTextureStore& t, const std::string& root, const std::string& path) {
             SpriteCache sprites(t, root);
             return !sprites.get(path).placeholder;
         }},
        {".ttf", source + "fonts/DejaVuSans.ttf",
         [](UiTextureStore& t, const std::string& root, const std::string& path) {
             FontCache fonts(t, root);
             return fonts.face(path, 16).valid();
         }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.ext);
        test::HostileContent content(kind.sample, kind.ext);
        UiTextureStore textures;
        for (const std::string& path : content.good())
            EXPECT_TRUE(kind.loads(textures, content.root(), path)) << path;
        for (const auto& [path, what] : content.hostile()) {
            LogCapture logs;
            EXPECT_FALSE(kind.loads(textures, content.root(), path)) << what;
            EXPECT_EQ(logs.texts(LogLevel::Error).size(), 1u) << what;
            EXPECT_EQ(logs.count(path), 1) << what << ": the error names the path";
        }
    }
}

TEST_F(UiFixture, MaskEmitsStencilPushAndPop) {
    auto& viewport = box("viewport", {0, 0}, {100, 100});
    viewport.addComponent<Image>();
    viewport.addComponent<Mask>().showMaskGraphic = false;
    box("inside", {0, 0}, {400, 40}, &viewport).addComponent<Image>();
    auto& cut = box("cutout", {0, 0}, {400, 40}, &viewport).addComponent<Image>();
    cut.drawOutsideMask = true;
    frame();
    const auto& cmds = ui.drawList().cmds;
    ASSERT_EQ(cmds.size(), 4u);
    EXPECT_EQ(cmds[0].stencilOp, StencilOp::Increment);
    EXPECT_FALSE(cmds[0].colorWrite);
    EXPECT_EQ(cmds[1].stencilFunc, StencilFunc::Equal);
    EXPECT_EQ(cmds[1].stencilRef, 1);
    EXPECT_EQ(cmds[2].stencilFunc, StencilFunc::NotEqual);
    EXPECT_EQ(cmds[3].stencilOp, StencilOp::Decrement);
    EXPECT_TRUE(ui.drawList().usesStencil);
}

// --- Text ---------------------------------------------------------------------------------

TEST(Utf8, MalformedSequencesBecomeReplacementCharacters) {
    struct Case {
        const char* bytes;
        std::u32string want;
    };
    for (const Case& c : {Case{"A\xC3\xA9"
                               "B",
                               U"A\u00E9B"},
                          Case{"\xE2\x82\xAC", U"\u20AC"}, Case{"\xF0\x9F\x98\x80", U"\U0001F600"},
                          Case{"A\xFF"
                               "B",
                               U"A\uFFFDB"},
                          Case{"\xE2\x82", U"\uFFFD"},                            // truncated
                          Case{"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
                          Case{"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
                          Case{"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // > U+10FFFF
                          Case{"\xE2\x28\xA1", U"\uFFFD(\uFFFD"}}) {
        EXPECT_EQ(decodeUtf8(c.bytes), c.want) << c.bytes;
    }
}

struct TextTest : UiFixture {
    Text& label(const std::string& s, Vec2 size, int fontSize = 20) {
        auto& t = box("label" + std::to_string(++count), {0, 0}, size).addComponent<Text>();
        t.text = s;
        t.fontSize = fontSize;
        return t;
    }
    int count = 0;
};

TEST_F(TextTest, WrapsAtSpacesAndAligns) {
    auto& t = label("one two three four five six", {120, 300});
    auto& one = label("one", {400, 100});
    one.alignment = Text::Align::MiddleCenter;
    frame();
    EXPECT_GT(t.lineCount(), 1);
    EXPECT_LE(t.textSize().x, 120.5f);
    t.wrap = false;
    frame();
    EXPECT_EQ(t.lineCount(), 1);
    EXPECT_GT(t.textSize().x, 120);
    // The centred word sits in the middle of its rect.
    Rect2 glyphs{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    const UiDrawList& dl = ui.drawList();
    for (const UiDrawCmd& cmd : dl.cmds)
        for (uint32_t i = cmd.firstIndex; i < cmd.firstIndex + cmd.indexCount; ++i) {
            const UiVertex& v = dl.vertices[dl.indices[i]];
            if (v.x < 900 || v.x > 1020) continue;  // only the short label's glyphs
            glyphs.min.x = std::min(glyphs.min.x, v.x);
            glyphs.max.x = std::max(glyphs.max.x, v.x);
        }
    EXPECT_NEAR(glyphs.center().x, 960, 3);
}

TEST_F(TextTest, LongWordBreaksInsideAndExplicitNewlines) {
    auto& t = label("abcdefghijklmnopqrstuvwxyz", {60, 400});
    auto& n = label("a\nb\n\nc", {400, 400});
    frame();
    EXPECT_GE(t.lineCount(), 3);
    EXPECT_LE(t.textSize().x, 60.5f);
    EXPECT_EQ(n.lineCount(), 4);
}

TEST_F(TextTest, BestFitPicksTheLargestSizeThatFits) {
    auto& t = label("Mission complete", {300, 40});
    t.bestFit = true;
    t.minSize = 8;
    t.maxSize = 80;
    frame();
    int fitted = t.resolvedFontSize();
    EXPECT_GT(fitted, 8);
    EXPECT_LT(fitted, 80);
    EXPECT_LE(t.textSize().y, 40.5f);
    // Only the chosen size was rasterised: one atlas besides the white texture.
    EXPECT_EQ(ui.textures().count(), 2u);
    // A roomier rect gives a larger size.
    t.object().getComponent<RectTransform>()->sizeDelta = {600, 80};
    frame();
    EXPECT_GT(t.resolvedFontSize(), fitted);
}

TEST_F(TextTest, GlyphsAreCachedAcrossChangingText) {
    auto& t = label("0", {300, 50});
    frame();
    size_t faces = ui.fonts().faceCount();
    const UiDrawCmd& cmd = ui.drawList().cmds.at(0);
    TextureId atlas = cmd.texture;
    uint32_t version = ui.textures().get(atlas).version;
    for (int i = 1; i < 100; ++i) {
        t.text = std::to_string(i % 10);
        frame();
    }
    // After the ten digits were seen once, the atlas stops changing.
    uint32_t settled = ui.textures().get(atlas).version;
    for (int i = 0; i < 50; ++i) {
        t.text = std::to_string(i * 7919);
        frame();
    }
    EXPECT_EQ(ui.textures().get(atlas).version, settled);
    EXPECT_GT(settled, version);
    EXPECT_EQ(ui.fonts().faceCount(), faces);
}

TEST_F(TextTest, InvalidUtf8ShowsReplacementGlyphs) {
    auto& t = label("ok\xFF!", {400, 50});
    frame();
    EXPECT_EQ(t.codePoints(), U"ok\uFFFD!");
    EXPECT_FALSE(t.showsPlaceholder());
    EXPECT_EQ(ui.drawList().vertices.size(), 4u * 4);  // four visible glyphs
}

TEST_F(TextTest, MissingFontIsLoggedAndDrawsMagentaBoxes) {
    LogCapture logs;
    auto& t = label("Hi there", {400, 50});
    t.font = "fonts/NoSuchFont.ttf";
    frame();
    frame();
    EXPECT_EQ(logs.count("NoSuchFont.ttf"), 1);
    EXPECT_TRUE(t.showsPlaceholder());
    ASSERT_EQ(ui.drawList().vertices.size(), 7u * 4);  // every non-space character
    EXPECT_EQ(ui.drawList().vertices[0].r, 255);
    EXPECT_EQ(ui.drawList().vertices[0].g, 0);
    EXPECT_EQ(ui.drawList().vertices[0].b, 255);
}

}  // namespace
