// The touch controls' layout: a control dragged and resized in the layout mode, kept in the
// progress store and found in place by the next HUD (a restart), the size setting on top, and
// the reset. Also the render-scale and frame-counter guards against a zero period or scale.
#include <memory>

#include "engine/core/log.h"
#include "engine/platform/display.h"
#include "engine/platform/kv_store.h"
#include "game/common/player_settings.h"
#include "game/hud/fps_counter.h"
#include "game/hud/pixel_quality_scale.h"
#include "game/hud/touch_layout.h"
#include "tests/game/hud/touch_fixture.h"
#include "tests/support/temp_dir.h"

namespace game::test {
namespace {

using grit::Vec2;

class TouchLayoutTest : public TouchScene {
  protected:
    void SetUp() override {
        TouchScene::SetUp();
        openStore();
    }
    /// The store over its file, and the settings read from it, as at a start of the game.
    void openStore() {
        auto store = std::make_shared<grit::KeyValueStore>(dir.file("progress.db"));
        engine.provide<PlayerSettings>(std::make_shared<PlayerSettings>(store.get()));
        engine.provide<grit::KeyValueStore>(std::move(store));
    }
    TouchLayout& layout() const { return *hud().getComponent<TouchLayout>(); }
    grit::RectTransform& slot(const std::string& name) const {
        return on<grit::RectTransform>(name);
    }

    grit::test::TempDir dir;
};

TEST_F(TouchLayoutTest, ADraggedAndResizedControlIsKeptAcrossARestartUntilReset) {
    spawn();
    const Vec2 shipped = slot("Jump").anchoredPosition;
    const Vec2 fireShipped = slot("Fire").anchoredPosition;
    const Vec2 at = centre("Jump");
    layout().StartEditing();
    step();
    EXPECT_TRUE(shown("LayoutToolbar"));
    EXPECT_TRUE(shown("WeaponButton")) << "the layout mode shows every control";
    press(0, at);
    step();
    drag(0, at + Vec2{-200, -100});
    step();
    lift(0, at + Vec2{-200, -100});
    step();
    EXPECT_EQ(layout().selected(), "Jump");
    // 1080 screen pixels on a 1080-unit canvas: one unit per pixel.
    EXPECT_FLOAT_EQ(slot("Jump").anchoredPosition.x, shipped.x - 200);
    EXPECT_FLOAT_EQ(slot("Jump").anchoredPosition.y, shipped.y - 100);
    layout().Bigger();
    layout().Bigger();
    EXPECT_FLOAT_EQ(named("Jump").localScale().x, 1.2f);
    layout().StopEditing();
    step();
    EXPECT_FALSE(shown("LayoutToolbar"));
    EXPECT_FALSE(shown("WeaponButton")) << "back to the buttons that can be used";

    // A restart: a fresh store over the same file, and a new HUD.
    engine.destroy(*hud().parent());
    step();
    openStore();
    instantiateHud();
    step(12);
    EXPECT_FLOAT_EQ(slot("Jump").anchoredPosition.x, shipped.x - 200);
    EXPECT_FLOAT_EQ(named("Jump").localScale().x, 1.2f);
    EXPECT_EQ(slot("Fire").anchoredPosition, fireShipped) << "the others stay";

    // The size setting scales every control on top of its own size.
    PlayerSettings::of(engine).setControlSizePercent(150);
    step();
    EXPECT_FLOAT_EQ(named("Jump").localScale().x, 1.8f);
    EXPECT_FLOAT_EQ(named("Fire").localScale().x, 1.5f);
    PlayerSettings::of(engine).setControlSizePercent(100);

    layout().ResetLayout();
    step();
    EXPECT_EQ(slot("Jump").anchoredPosition, shipped);
    EXPECT_FLOAT_EQ(named("Jump").localScale().x, 1);
    EXPECT_FALSE(engine.service<grit::KeyValueStore>()->hasKey("touchLayout.Jump"));
}

TEST_F(TouchLayoutTest, ADamagedStoredPlaceIsIgnoredAndTheSizeStaysInRange) {
    engine.service<grit::KeyValueStore>()->setString("touchLayout.Jump", "left of centre");
    engine.service<grit::KeyValueStore>()->setString("touchLayout.Fire", "10 20 9");
    grit::LogCapture log;
    spawn();
    EXPECT_TRUE(log.contains(grit::LogLevel::Warning, "stored place of Jump"));
    EXPECT_FLOAT_EQ(named("Jump").localScale().x, 1);
    EXPECT_FLOAT_EQ(named("Fire").localScale().x, TouchLayout::kMaxScale);
    EXPECT_EQ(slot("Fire").anchoredPosition, (Vec2{10, 20}));
}

// The render scale and the frame counter refuse a period or scale that would divide by zero
// or repeat without end, and say so; a sound value works.
TEST_F(TouchLayoutTest, TheRenderScaleAndFrameCounterRefuseZeroAndBelow) {
    engine.provide<grit::Display>(std::make_shared<grit::Display>(nullptr, 2340, 1080));
    struct Row {
        float value;
        bool accepted;
    };
    for (const Row r : {Row{0, false}, Row{-1, false}, Row{2, true}}) {
        SCOPED_TRACE(r.value);
        grit::LogCapture log;
        grit::SceneObject& o = engine.createObject("Scaler");
        auto& scale = o.addComponent<PixelQualityScale>();
        scale.ResolutionQuality = r.value;
        auto& fps = o.addComponent<FPSCounter>();
        fps.RefreshRate = r.value;
        fps.FPSText = &o.addComponent<grit::Text>();
        step(2);
        EXPECT_EQ(log.contains(grit::LogLevel::Warning, "ResolutionQuality"), !r.accepted);
        EXPECT_EQ(log.contains(grit::LogLevel::Warning, "RefreshRate"), !r.accepted);
        EXPECT_EQ(scale.requestedWidth(), r.accepted ? 1170 : 0);
        EXPECT_EQ(scale.requestedHeight(), r.accepted ? 540 : 0);
        EXPECT_NE(fps.FPSText->text.find("FPS"), std::string::npos) << "shown once at least";
        engine.destroy(o);
        step();
    }
}

}  // namespace
}  // namespace game::test
