#include "tests/engine/ui/ui_fixture.h"

using namespace grit;
using namespace grit::test;

namespace {

using PointerTest = UiFixture;

TEST_F(PointerTest, TopmostTargetWinsAndRaycastFlagDecides) {
    auto& back = box("back", {0, 0}, {400, 400});
    auto& backRec = back.addComponent<Recorder>();
    auto& front = box("front", {0, 0}, {100, 100});  // later sibling: drawn on top
    auto& frontRec = front.addComponent<Recorder>();
    // A label over both: not a raycast target by default, so it does not swallow the press.
    auto& label = box("label", {0, 0}, {400, 400});
    label.addComponent<Text>().text = "over everything";
    frame();
    EXPECT_EQ(ui.raycast(centre()), &front);
    press(centre());
    release(centre());
    press({960 + 150, 540});
    release({960 + 150, 540});
    frame();
    EXPECT_EQ(frontRec.count("click"), 1);
    EXPECT_EQ(backRec.count("click"), 1);

    // Switched on, the label blocks both: it has no handler, so nothing gets the press.
    label.getComponent<Text>()->raycastTarget = true;
    press(centre());
    release(centre());
    frame();
    EXPECT_EQ(frontRec.count("down"), 1);
    EXPECT_EQ(backRec.count("down"), 1);
    EXPECT_TRUE(ui.isPointerOverUi(kMousePointerId));

    // A handler whose own flag is off is not hit: the press goes to what lies behind.
    label.getComponent<Text>()->raycastTarget = false;
    frontRec.raycastTarget = false;
    press(centre());
    release(centre());
    frame();
    EXPECT_EQ(frontRec.count("down"), 1);
    EXPECT_EQ(backRec.count("down"), 2);
}

TEST_F(PointerTest, HitsBubbleToTheNearestHandlerAboveAndHigherCanvasesWin) {
    auto& button = box("button", {0, 0}, {200, 100});
    auto& rec = button.addComponent<Recorder>();
    auto& icon = box("icon", {0, 0}, {50, 50}, &button);
    icon.addComponent<Image>().raycastTarget = true;  // a hit on the icon counts for the button
    frame();
    press(centre());
    release(centre());
    frame();
    EXPECT_EQ(rec.count("click"), 1);
    EXPECT_EQ(rec.events.back().pressObject, &button);

    // An overlay canvas with a higher sort order covers the first one.
    SceneObject& top = engine.createObject("Overlay");
    top.addComponent<RectTransform>();
    top.addComponent<Canvas>().sortOrder = 5;
    auto& cover = rect("cover", &top, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& coverRec = cover.addComponent<Recorder>();
    frame();
    press(centre());
    release(centre());
    frame();
    EXPECT_EQ(rec.count("click"), 1);
    EXPECT_EQ(coverRec.count("click"), 1);
}

TEST_F(PointerTest, CaptureKeepsDragAndUpOnThePressedWidget) {
    auto& stick = box("stick", {0, 0}, {100, 100});
    auto& rec = stick.addComponent<Recorder>();
    auto& other = box("other", {400, 0}, {100, 100});
    auto& otherRec = other.addComponent<Recorder>();
    frame();
    press(centre());
    move({962, 540});   // within the drag threshold: no drag yet
    move({1360, 540});  // far outside, over the other widget
    frame();
    EXPECT_EQ(ui.capturedObject(kMousePointerId), &stick);
    release({1360, 540});
    frame();
    // Down, drag begin, drag, up, drag end go to the captured widget; no click (released
    // elsewhere). The other widget only sees the hover.
    EXPECT_EQ(rec.count("down"), 1);
    EXPECT_EQ(rec.count("dragbegin"), 1);
    EXPECT_EQ(rec.count("drag"), 1);
    EXPECT_EQ(rec.count("up"), 1);
    EXPECT_EQ(rec.count("dragend"), 1);
    EXPECT_EQ(rec.count("click"), 0);
    EXPECT_EQ(otherRec.count("down") + otherRec.count("up") + otherRec.count("click"), 0);
    EXPECT_EQ(otherRec.count("enter"), 1);
    EXPECT_EQ(ui.capturedObject(kMousePointerId), nullptr);
    auto drag = std::find(rec.calls.begin(), rec.calls.end(), "drag@-1") - rec.calls.begin();
    EXPECT_FLOAT_EQ(rec.events[drag].delta.x, 398);  // the drag event carries the movement
    EXPECT_FLOAT_EQ(rec.events[drag].pressPosition.x, 960);
}

TEST_F(PointerTest, EachTouchHasItsOwnCapture) {
    auto& left = box("left", {-400, 0}, {200, 200});
    auto& leftRec = left.addComponent<Recorder>();
    auto& right = box("right", {400, 0}, {200, 200});
    auto& rightRec = right.addComponent<Recorder>();
    frame();
    press({560, 540}, 0);
    press({1360, 540}, 1);
    move({1500, 700}, 0);  // touch 0 drags off towards the right widget
    frame();
    EXPECT_EQ(ui.capturedObject(0), &left);
    EXPECT_EQ(ui.capturedObject(1), &right);
    release({1360, 540}, 1);
    frame();
    EXPECT_EQ(rightRec.count("click"), 1);
    EXPECT_EQ(ui.capturedObject(0), &left);  // lifting one finger leaves the other held
    release({1500, 700}, 0);
    frame();
    EXPECT_EQ(leftRec.count("up"), 1);
    EXPECT_EQ(leftRec.count("click"), 0);
    EXPECT_EQ(leftRec.events.front().pointerId, 0);
    EXPECT_EQ(rightRec.events.front().pointerId, 1);
    // Touches do not linger as hovering pointers.
    EXPECT_FALSE(ui.isPointerOverUi(0));
    EXPECT_FALSE(ui.isPointerOverUi(1));
}

TEST_F(PointerTest, StrayTouchReportsLeaveNoPointerBehind) {
    auto& w = box("w", {0, 0}, {100, 100});
    auto& rec = w.addComponent<Recorder>();
    frame();
    move(centre(), 3);  // its down was never seen
    frame();
    EXPECT_FALSE(ui.isPointerOverUi(3));
    EXPECT_FALSE(ui.anyPointerOverUi());
    release(centre(), 3);
    frame();
    EXPECT_FALSE(ui.anyPointerOverUi());
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(PointerTest, MouseHoverGivesEnterAndExit) {
    auto& w = box("w", {0, 0}, {100, 100});
    auto& rec = w.addComponent<Recorder>();
    frame();
    move(centre());
    move({961, 541});
    move({100, 100});
    frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"enter@-1", "exit@-1"}));
    EXPECT_FALSE(ui.isPointerOverUi(kMousePointerId));
}

struct ReleaseCase {
    const char* name;
    void (*kill)(Engine&, SceneObject& widget, SceneObject& panel, Recorder& rec);
};

struct SwitchOffWhileHeld : UiFixture, ::testing::WithParamInterface<ReleaseCase> {};

/// Switches its target off during a frame update, as game code does.
struct Killer : Component {
    std::function<void()> action;
    void onFrame() override {
        if (action) action();
        action = nullptr;
    }
};

TEST_P(SwitchOffWhileHeld, HeldWidgetGetsItsReleaseAndLosesCapture) {
    auto& panel = box("panel", {0, 0}, {600, 600});
    auto& widget = box("widget", {0, 0}, {100, 100}, &panel);
    auto& rec = widget.addComponent<Recorder>();
    auto& killer = engine.createObject("killer").addComponent<Killer>();
    frame();
    press(centre());
    frame();
    ASSERT_EQ(ui.capturedObject(kMousePointerId), &widget);
    killer.action = [&] { GetParam().kill(engine, widget, panel, rec); };
    Ref<Recorder> alive(&rec);
    frame();
    if (alive) {
        // The release came in the same frame, flagged as made by the UI.
        EXPECT_EQ(rec.count("up"), 1);
        EXPECT_TRUE(rec.events.back().lostCapture);
    }
    EXPECT_EQ(ui.capturedObject(kMousePointerId), nullptr);
    // The real release later goes nowhere.
    release(centre());
    frame();
    if (alive) {
        EXPECT_EQ(rec.count("up"), 1);
        EXPECT_EQ(rec.count("click"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SwitchOffWhileHeld,
    ::testing::Values(ReleaseCase{"ObjectOff", [](Engine&, SceneObject& w, SceneObject&,
                                                  Recorder&) { w.setActive(false); }},
                      ReleaseCase{"ParentOff", [](Engine&, SceneObject&, SceneObject& p,
                                                  Recorder&) { p.setActive(false); }},
                      ReleaseCase{"HandlerDisabled", [](Engine&, SceneObject&, SceneObject&,
                                                        Recorder& r) { r.setEnabled(false); }},
                      ReleaseCase{"Destroyed", [](Engine& e, SceneObject& w, SceneObject&,
                                                  Recorder&) { e.destroy(w); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PointerTest, DestroyedWhileHeldGetsReleaseBeforeItGoes) {
    auto& widget = box("widget", {0, 0}, {100, 100});
    struct Probe : Recorder {
        int* ups;
        void onPointerUp(const PointerEvent& e) override {
            ++*ups;
            Recorder::onPointerUp(e);
        }
    };
    int ups = 0;
    auto& probe = widget.addComponent<Probe>();
    probe.ups = &ups;
    auto& killer = engine.createObject("killer").addComponent<Killer>();
    frame();
    press(centre());
    frame();
    killer.action = [&] { engine.destroy(widget); };
    frame();
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(engine.findByName("widget", true), nullptr);
}

TEST_F(PointerTest, CanvasGroupBlockingAndPointerOverUiFlag) {
    auto& back = box("back", {0, 0}, {400, 400});
    auto& backRec = back.addComponent<Recorder>();
    auto& overlay = box("overlay", {0, 0}, {400, 400});
    auto& group = overlay.addComponent<CanvasGroup>();
    auto& overlayButton = box("overlayButton", {0, 0}, {400, 400}, &overlay);
    auto& overlayRec = overlayButton.addComponent<Recorder>();
    frame();
    press(centre());
    release(centre());
    frame();
    EXPECT_EQ(overlayRec.count("click"), 1);
    EXPECT_EQ(backRec.count("click"), 0);
    EXPECT_TRUE(ui.isPointerOverUi(kMousePointerId));

    // Alpha 0 alone still blocks; switching blocking off lets the pointer through.
    group.alpha = 0;
    press(centre());
    release(centre());
    frame();
    EXPECT_EQ(overlayRec.count("click"), 2);
    group.blocksRaycasts = false;
    press(centre());
    release(centre());
    frame();
    EXPECT_EQ(overlayRec.count("click"), 2);
    EXPECT_EQ(backRec.count("click"), 1);

    // Off every widget, the pointer is the game's.
    move({10, 10});
    frame();
    EXPECT_FALSE(ui.isPointerOverUi(kMousePointerId));
    EXPECT_FALSE(ui.anyPointerOverUi());
}

TEST_F(PointerTest, MaskCutsHitsOutsideItsRect) {
    auto& viewport = box("viewport", {0, 0}, {100, 100});
    viewport.addComponent<Image>();
    viewport.addComponent<Mask>();
    auto& content = box("content", {0, 0}, {400, 100}, &viewport);
    auto& rec = content.addComponent<Recorder>();
    frame();
    EXPECT_EQ(ui.raycast(centre()), &content);
    EXPECT_EQ(ui.raycast({960 + 150, 540}), nullptr);  // inside the content, outside the mask
    (void)rec;
}

TEST_F(PointerTest, UiDispatchComesBeforeGameUpdates) {
    auto& w = box("w", {0, 0}, {100, 100});
    auto& rec = w.addComponent<Recorder>();
    struct Game : Component {
        UiSystem* ui;
        Recorder* rec;
        std::vector<std::string> seen;
        void onFrame() override {
            seen.push_back(std::to_string(rec->count("down")) +
                           (ui->isPointerOverUi(-1) ? "ui" : "game"));
        }
    };
    auto& game = engine.createObject("game").addComponent<Game>();
    game.ui = &ui;
    game.rec = &rec;
    frame();
    press(centre());
    frame();
    release(centre());
    press({10, 10});
    frame();
    ASSERT_EQ(game.seen.size(), 3u);
    EXPECT_EQ(game.seen[1], "1ui");    // the press was handled before this frame's update
    EXPECT_EQ(game.seen[2], "1game");  // a press on empty screen belongs to the game
}

}  // namespace

#include "engine/input/input_system.h"
#include "engine/ui/platform_pointers.h"

namespace {

TEST(PlatformPointers, MouseAndTouchEventsReachWidgetsWithYFlipped) {
    Engine engine;
    auto& input = engine.addSystem(std::make_unique<input::InputSystem>());
    auto& ui = installUi(engine);
    ui.setScreenSize(800, 600);
    SceneObject& c = engine.createObject("Canvas");
    c.addComponent<RectTransform>();
    auto& canvas = c.addComponent<Canvas>();
    canvas.scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    SceneObject& w = engine.createObject("topLeft", &c);
    auto& rt = w.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 1};
    rt.pivot = {0, 1};
    rt.sizeDelta = {100, 100};
    auto& rec = w.addComponent<Recorder>();
    stepFrames(engine, 1);
    using input::EventType;
    using input::InputEvent;
    // Platform y runs down from the top: (50, 50) is inside the top-left widget.
    input.queue(InputEvent::mouseButton(EventType::MouseDown, input::MouseButton::Left, 50, 50));
    input.queue(InputEvent::mouseButton(EventType::MouseUp, input::MouseButton::Left, 50, 50));
    input.queue(InputEvent::mouseButton(EventType::MouseDown, input::MouseButton::Right, 50, 50));
    input.queue(InputEvent::touch(EventType::TouchDown, 2, 60, 40));
    stepFrames(engine, 1);
    EXPECT_EQ(rec.count("click"), 1);  // the right button is not a pointer press
    EXPECT_EQ(ui.capturedObject(2), &w);
    EXPECT_FLOAT_EQ(rec.events.back().position.y, 560);
    input.queue(InputEvent::touch(EventType::TouchCancel, 2, 60, 40));
    InputEvent resize = InputEvent::of(EventType::Resize);
    resize.x = 1024;
    resize.y = 768;
    input.queue(resize);
    stepFrames(engine, 1);
    EXPECT_EQ(ui.capturedObject(2), nullptr);
    EXPECT_EQ(ui.screenSize(), (Vec2{1024, 768}));
}

}  // namespace
