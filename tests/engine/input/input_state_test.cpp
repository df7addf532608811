/*
 * Feeds hand-made events to Input one frame at a time and checks the state it reports. Holds, axis
 * values and live touches carry over between frames, while presses, releases, deltas, text and
 * quit requests last for one. Most tests call beginFrame directly through a helper, using the
 * shipped map, so the expected values depend on its bindings and sensitivities. The last test goes
 * through InputSystem in a running engine, to check that components see the state of their own
 * frame.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "tests/support/manual_clock.h"
#include "tests/support/shipped_input_map.h"

namespace grit::input {
namespace {

using E = EventType;

class InputStateTest : public ::testing::Test {
  protected:
    // One call is one frame. An empty list still matters: it ends the edges of the frame before
    // and lets the axes move on by dt.
    void frame(std::vector<InputEvent> events, double dt = test::kDt) {
        input.beginFrame(events, dt);
    }
    Input input{test::shippedInputMap()};
};

TEST_F(InputStateTest, KeyEdgesLastOneFrameAndPressReleaseInOneFrameGivesBoth) {
    frame({InputEvent::key(E::KeyDown, Key::W)});
    EXPECT_TRUE(input.key(Key::W));
    EXPECT_TRUE(input.keyDown(Key::W));
    EXPECT_FALSE(input.keyUp(Key::W));
    frame({});
    EXPECT_TRUE(input.key(Key::W));
    EXPECT_FALSE(input.keyDown(Key::W));
    frame({InputEvent::key(E::KeyUp, Key::W)});
    EXPECT_FALSE(input.key(Key::W));
    EXPECT_TRUE(input.keyUp(Key::W));

    // The key ends the frame up, so the hold is false although both edges are reported. A quick
    // tap is thus not lost at a low frame rate.
    frame({InputEvent::key(E::KeyDown, Key::G), InputEvent::key(E::KeyUp, Key::G)});
    EXPECT_TRUE(input.keyDown(Key::G));
    EXPECT_TRUE(input.keyUp(Key::G));
    EXPECT_FALSE(input.key(Key::G));
    frame({});
    EXPECT_FALSE(input.keyDown(Key::G));
    EXPECT_FALSE(input.keyUp(Key::G));
}

TEST_F(InputStateTest, NamedButtonsCombineTheirBindings) {
    // Roll sits on Q and Left Ctrl: the second key adds no new press, and only the last release
    // ends the hold.
    frame({InputEvent::key(E::KeyDown, Key::Q)});
    EXPECT_TRUE(input.buttonDown("Roll"));
    frame({InputEvent::key(E::KeyDown, Key::LeftCtrl)});
    EXPECT_FALSE(input.buttonDown("Roll"));
    EXPECT_TRUE(input.button("Roll"));
    frame({InputEvent::key(E::KeyUp, Key::Q)});
    EXPECT_TRUE(input.button("Roll"));
    EXPECT_FALSE(input.buttonUp("Roll"));
    frame({InputEvent::key(E::KeyUp, Key::LeftCtrl)});
    EXPECT_TRUE(input.buttonUp("Roll"));
    EXPECT_FALSE(input.button("Roll"));

    frame({InputEvent::mouseButton(E::MouseDown, MouseButton::Left, 5, 6),
           InputEvent::mouseButton(E::MouseUp, MouseButton::Left, 5, 6)});
    // A mouse click within one frame follows the same rule as a key, here through a named button.
    EXPECT_TRUE(input.buttonDown("Fire1"));
    EXPECT_TRUE(input.buttonUp("Fire1"));
    EXPECT_FALSE(input.button("Fire1"));
    EXPECT_EQ(input.mousePosition(), Vec2(5, 6));

    // An unknown name reads as not pressed or as zero, so callers need no check of their own.
    EXPECT_FALSE(input.button("NoSuchButton"));
    EXPECT_EQ(input.axis("NoSuchAxis"), 0.0f);
}

TEST_F(InputStateTest, KeyAxesRiseWithSensitivityFallWithGravityAndSnapOnReversal) {
    // Horizontal: sensitivity 3 and gravity 3 per second; dt = 1/64.
    frame({InputEvent::key(E::KeyDown, Key::D)});
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 3.0f / 64);
    // With the first frame this makes 31 × 3/64, or about 1.45, so the value has to stop at 1.
    for (int i = 0; i < 30; ++i)
        frame({});
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1.0f);
    frame({InputEvent::key(E::KeyUp, Key::D)});
    // Gravity takes off 3/64 a frame; the axis does not drop to zero on release.
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 1.0f - 3.0f / 64);
    frame({InputEvent::key(E::KeyDown, Key::A)});  // reversal snaps through zero
    // The value was still near 0.95. Falling by rate alone it would have stayed positive; instead
    // it goes to zero and takes the first step the other way.
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), -3.0f / 64);
    frame({InputEvent::key(E::KeyDown, Key::D)});  // both held: they cancel, gravity pulls back
    // With both keys held, gravity moves the value from -3/64 by 3/64, which lands exactly on
    // zero.
    EXPECT_FLOAT_EQ(input.axis("Horizontal"), 0.0f);
}

TEST_F(InputStateTest, MouseWheelAndPadAxes) {
    frame({InputEvent::mouseMove(100, 50, 4, -2), InputEvent::mouseMove(106, 50, 6, 0),
           InputEvent::wheel(1)});
    // The movements of one frame are added up: 4 + 6 across and -2 + 0 down, while the position is
    // that of the last event.
    EXPECT_EQ(input.mouseDelta(), Vec2(10, -2));
    EXPECT_FLOAT_EQ(input.axis("Mouse X"), 1.0f);  // 10 px × 0.1
    EXPECT_FLOAT_EQ(input.axis("Mouse Y"), 0.2f);  // moving up is positive
    EXPECT_FLOAT_EQ(input.axis("Mouse ScrollWheel"), 0.1f);
    frame({});
    // Delta and wheel start again from zero in each frame; the position stays.
    EXPECT_EQ(input.mouseDelta(), Vec2(0, 0));
    EXPECT_EQ(input.axis("Mouse ScrollWheel"), 0.0f);
    EXPECT_EQ(input.mousePosition(), Vec2(106, 50));

    frame({InputEvent::padAxis(PadAxis::LeftX, 0.1f)});  // inside the 0.15 dead zone
    EXPECT_EQ(input.axis("Horizontal"), 0.0f);
    frame({InputEvent::padAxis(PadAxis::LeftY, -1.0f)});  // stick up is forward
    // The map turns the stick's sign round, so -1 reads as +1.
    EXPECT_FLOAT_EQ(input.axis("Vertical"), 1.0f);
    // The crouch axis reaches -1 only from the pad trigger, never from the crouch key.
    frame({InputEvent::key(E::KeyDown, Key::C)});
    EXPECT_EQ(input.axis("Crouch"), 0.0f);
    EXPECT_TRUE(input.buttonDown("Crouch"));
    frame({InputEvent::padAxis(PadAxis::LeftTrigger, 1.0f)});
    // A trigger pulled fully gives +1, which the map also turns into -1.
    EXPECT_FLOAT_EQ(input.axis("Crouch"), -1.0f);
}

TEST_F(InputStateTest, TouchesByIdThroughTheirPhases) {
    frame({InputEvent::touch(E::TouchDown, 3, 10, 10), InputEvent::touch(E::TouchDown, 7, 50, 50)});
    ASSERT_EQ(input.touches().size(), 2u);
    // Touches are looked up by the platform's finger id, not by their place in the list.
    EXPECT_EQ(input.touch(3)->phase, TouchPhase::Began);
    frame({InputEvent::touch(E::TouchMove, 3, 14, 13)});
    EXPECT_EQ(input.touch(3)->phase, TouchPhase::Moved);
    // The delta is taken from the last position: (14, 13) - (10, 10).
    EXPECT_EQ(input.touch(3)->delta, Vec2(4, 3));
    // Finger 7 sent no event in this frame, which turns Began into Stationary.
    EXPECT_EQ(input.touch(7)->phase, TouchPhase::Stationary);
    frame({InputEvent::touch(E::TouchUp, 3, 14, 13), InputEvent::touch(E::TouchCancel, 7, 50, 50)});
    // A finished touch stays in the list for the frame in which it ends, so its last phase can be
    // read; the next frame drops it.
    EXPECT_EQ(input.touch(3)->phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(7)->phase, TouchPhase::Canceled);
    // Stays where the finger first came down, despite the move in between.
    EXPECT_EQ(input.touch(3)->startPosition, Vec2(10, 10));
    frame({});
    EXPECT_TRUE(input.touches().empty());
    // A tap inside one frame is still seen, as ended.
    frame({InputEvent::touch(E::TouchDown, 1, 5, 5), InputEvent::touch(E::TouchUp, 1, 5, 5)});
    // The checks on this touch go through a pointer, so the test must stop here if it is null.
    ASSERT_NE(input.touch(1), nullptr);
    EXPECT_EQ(input.touch(1)->phase, TouchPhase::Ended);
    // Moves of unknown fingers are ignored.
    frame({InputEvent::touch(E::TouchMove, 9, 1, 1)});
    EXPECT_TRUE(input.touches().empty());
}

TEST_F(InputStateTest, LosingFocusReleasesEverythingHeld) {
    frame({InputEvent::key(E::KeyDown, Key::W),
           InputEvent::mouseButton(E::MouseDown, MouseButton::Left, 0, 0),
           InputEvent::touch(E::TouchDown, 0, 1, 1)});
    frame({InputEvent::of(E::FocusLost)});
    EXPECT_FALSE(input.focused());
    EXPECT_FALSE(input.key(Key::W));
    // Lost focus counts as a release, so code that waits for the key to go up is not left waiting.
    EXPECT_TRUE(input.keyUp(Key::W));
    EXPECT_TRUE(input.buttonUp("Fire1"));
    // Canceled and not Ended, so a touch cut off by focus loss can be told from a finger lifted on
    // purpose.
    EXPECT_EQ(input.touch(0)->phase, TouchPhase::Canceled);
    // The key-up arriving later (the platform may send it on return) adds nothing.
    frame({InputEvent::of(E::FocusGained), InputEvent::key(E::KeyUp, Key::W)});
    EXPECT_TRUE(input.focused());
    EXPECT_FALSE(input.keyUp(Key::W));
}

TEST_F(InputStateTest, TextResizeAndQuit) {
    InputEvent t = InputEvent::of(E::Text);
    // The two escaped bytes are one accented letter in UTF-8, so the text is three bytes but two
    // characters.
    std::strcpy(t.text, "h\xc3\xa9");
    InputEvent r = InputEvent::of(E::Resize);
    r.x = 800;
    r.y = 600;
    frame({t, t, r, InputEvent::of(E::Quit)});
    // Two text events in one frame are joined in order. The bytes must come through unchanged.
    EXPECT_EQ(input.text(), "h\xc3\xa9h\xc3\xa9");
    EXPECT_EQ(input.screenWidth(), 800);
    EXPECT_TRUE(input.quitRequested());
    frame({});
    EXPECT_EQ(input.text(), "");
    EXPECT_FALSE(input.quitRequested());
}

TEST(InputSystemTest, BuildsStateBeforeAnyComponentRunsInTheFrame) {
    struct Probe : Component {
        bool sawDown = false;
        void onFrame() override { sawDown = inputOf(engine())->keyDown(Key::P); }
    };
    Engine engine;
    auto& sys = engine.addSystem(std::make_unique<InputSystem>(test::shippedInputMap()));
    auto& probe = engine.createObject("probe").addComponent<Probe>();
    // A first step without events lets the probe start, so the next one tests input order and not
    // start-up.
    engine.step(test::kDt);
    // Queued between steps; the events wait here until the next step builds the frame's state from
    // them.
    sys.queue(InputEvent::key(E::KeyDown, Key::P));
    engine.step(test::kDt);
    EXPECT_TRUE(probe.sawDown);
    EXPECT_EQ(sys.frameEvents().size(), 1u);
    engine.step(test::kDt);
    // The press was an edge of the previous frame. Seeing it again would mean that the queue was
    // not emptied.
    EXPECT_FALSE(probe.sawDown);
}

}  // namespace
}  // namespace grit::input
