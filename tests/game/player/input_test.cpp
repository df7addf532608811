// The input facade over the engine's named buttons and axes and the on-screen controls.
#include "tests/game/player/player_fixture.h"

namespace game::test {
namespace {

using grit::input::MouseButton;
using grit::input::PadAxis;
using Btn = OrraInput::Buttons;
using Axis = OrraInput::Axis;

// Drives the static OrraInput facade from both ends: tests queue engine events or set fields on
// virtual controls, step the engine, then read buttons and axes. OrraInputSystem sits between
// them, merging both sources once a frame, so a change made by a test shows after the next step.
// Controls are linked to the system by object name, and the tests create them before the system. A
// GameManagerAndUI object, where present, switches between desktop and phone rules through
// IsMobile.
class FacadeInput : public PlayerScene {
  protected:
    OrraInputSystem& makeSystem() {
        grit::SceneObject& o = engine.createObject("Input");
        return o.addComponent<OrraInputSystem>();
    }
    template <class T>
    T& control(const char* objectName) {
        return engine.createObject(objectName).addComponent<T>();
    }
};

TEST_F(FacadeInput, EachCommandIsPressedHeldAndReleasedInTheRightFrames) {
    makeSystem();
    struct Case {
        Key key;
        Btn button;
    };
    // Q and LeftCtrl both roll, while E serves two commands at once, so the table runs over key
    // and button pairs rather than over keys.
    for (Case c : {Case{Key::F, Btn::JumpButton}, Case{Key::LeftShift, Btn::RunButton},
                   Case{Key::Q, Btn::RollButton}, Case{Key::LeftCtrl, Btn::RollButton},
                   Case{Key::R, Btn::ReloadButton}, Case{Key::C, Btn::CrouchButton},
                   Case{Key::E, Btn::PickupButton}, Case{Key::E, Btn::EnterVehicleButton},
                   Case{Key::X, Btn::NextWeaponButton}, Case{Key::Z, Btn::PreviousWeaponButton}}) {
        SCOPED_TRACE(testing::Message() << "button " << static_cast<int>(c.button));
        keyDown(c.key);
        step();
        EXPECT_TRUE(OrraInput::GetButtonDown(c.button));
        // The crouch key never reads as held: the crouch axis step replaces that flag.
        EXPECT_EQ(OrraInput::GetButton(c.button), c.button != Btn::CrouchButton);
        // The key is still down here: the hold must last while the press edge has gone.
        step();
        EXPECT_FALSE(OrraInput::GetButtonDown(c.button)) << "a press is seen in one frame";
        EXPECT_EQ(OrraInput::GetButton(c.button), c.button != Btn::CrouchButton);
        keyUp(c.key);
        step();
        EXPECT_FALSE(OrraInput::GetButton(c.button));
        EXPECT_EQ(OrraInput::GetButtonUp(c.button), c.button != Btn::CrouchButton);
        // The release edge, like the press edge, must be gone one frame later.
        step();
        EXPECT_FALSE(OrraInput::GetButtonUp(c.button));
    }
    // Mouse buttons shoot and aim on desktop.
    input->queue(InputEvent::mouseButton(EventType::MouseDown, MouseButton::Left, 10, 10));
    input->queue(InputEvent::mouseButton(EventType::MouseDown, MouseButton::Right, 10, 10));
    step();
    EXPECT_TRUE(OrraInput::GetButtonDown(Btn::ShotButton));
    EXPECT_TRUE(OrraInput::GetButton(Btn::AmingButton));
    EXPECT_FALSE(OrraInput::GetButton(static_cast<Btn>(11))) << "unknown buttons read false";
}

TEST_F(FacadeInput, OnScreenButtonsMergeWithTheKeysAndShootingFollowsThePlatform) {
    auto& hud = control<GameManagerAndUI>("HUD");
    auto& jump = control<ButtonVirtual>("JumpButton");
    auto& shot = control<ButtonVirtual>("ShotButton");
    auto& aim = control<ButtonVirtual>("AimingButton");
    auto& brake = control<ButtonVirtual>("BrakeButton");
    auto& system = makeSystem();
    // No step has run yet, so the link by object name is already made when the component has been
    // added.
    EXPECT_EQ(system.JumpButton.get(), &jump);

    jump.IsPressedDown = jump.IsPressed = true;
    shot.IsPressed = true;
    step();
    EXPECT_TRUE(OrraInput::GetButtonDown(Btn::JumpButton));
    EXPECT_TRUE(OrraInput::GetButton(Btn::JumpButton));
    EXPECT_FALSE(OrraInput::GetButton(Btn::ShotButton)) << "desktop shoots with the mouse only";

    hud.IsMobile = true;
    // Clearing the on-screen jump leaves F as the sole source of the jump read below.
    jump.IsPressedDown = jump.IsPressed = false;
    // Only the press edge is set, not IsPressed, yet the aim command must read as held.
    aim.IsPressedDown = true;
    keyDown(Key::F);
    step();
    EXPECT_TRUE(OrraInput::GetButtonDown(Btn::JumpButton)) << "keys still count on a phone";
    // The shot control has been held since the desktop half of the test; the IsMobile flag is what
    // makes it count now.
    EXPECT_TRUE(OrraInput::GetButton(Btn::ShotButton));
    EXPECT_TRUE(OrraInput::GetButton(Btn::AmingButton)) << "the aim button's press is its hold";

    keyUp(Key::F);
    // A frame with F released clears the key's hold, so the jump read next can come from the brake
    // alone.
    step();
    brake.IsPressed = true;
    step();
    EXPECT_TRUE(OrraInput::GetButton(Btn::JumpButton)) << "brake reads as a held jump";
}

TEST_F(FacadeInput, AxesAddTheRestingStickAndDirectionButtonsOverrideInOrder) {
    control<JoystickVirtual>("Stick");
    auto& fwd = control<ButtonVirtual>("ForwardButton");
    auto& back = control<ButtonVirtual>("BackButton");
    auto& left = control<ButtonVirtual>("LeftButton");
    auto& right = control<ButtonVirtual>("RightButton");
    makeSystem();

    input->queue(InputEvent::padAxis(PadAxis::LeftX, 0.4f));
    step();
    // The expected value is built from the engine's own axis, not from the raw 0.4, so any shaping
    // the engine applies to the stick does not matter here.
    const float engineAxis = grit::input::inputOf(engine)->axis("Horizontal");
    // Without a clearly non-zero axis the doubling check would pass as 0 = 2 × 0.
    ASSERT_GT(engineAxis, 0.1f);
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::MoveHorizontal), 2 * engineAxis)
        << "a resting stick reports the engine axis, which is added again";

    input->queue(InputEvent::padAxis(PadAxis::LeftX, 1));
    step();
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::MoveHorizontal), 1) << "clamped";

    // The pad is still pushed fully right. If the buttons were added to the axis, left would give
    // 1 - 1 = 0; reading -1 shows that they replace it.
    fwd.IsPressed = back.IsPressed = left.IsPressed = right.IsPressed = true;
    step();
    EXPECT_EQ(OrraInput::GetAxis(Axis::MoveVertical), -1) << "back wins over forward";
    EXPECT_EQ(OrraInput::GetAxis(Axis::MoveHorizontal), -1) << "left wins over right";
    EXPECT_EQ(OrraInput::GetAxis(static_cast<Axis>(7)), 0);
}

TEST_F(FacadeInput, LookAxesComeFromTheMouseOnDesktop) {
    auto& hud = control<GameManagerAndUI>("HUD");
    makeSystem();
    input->queue(InputEvent::mouseMove(100, 100, 20, -10));
    step();
    // The last two arguments of mouseMove are the movement in pixels; the vertical one is -10, and
    // × 0.1 with the sign turned gives 1.0.
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::RotateHorizontal), 2.0f);  // 20 px × 0.1
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::RotateVertical), 1.0f);    // up is positive
    hud.IsMobile = true;
    // The same movement is queued again, so the phone flag is the one thing that differs from the
    // first reading.
    input->queue(InputEvent::mouseMove(100, 100, 20, -10));
    step();
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::RotateHorizontal), 0) << "a phone looks by touch";
}

TEST_F(FacadeInput, TheCrouchTriggerHoldsCrouchAndTheKeyOnlyToggles) {
    makeSystem();
    input->queue(InputEvent::padAxis(PadAxis::LeftTrigger, 1));
    step();
    EXPECT_TRUE(OrraInput::GetButton(Btn::CrouchButton));
    // The crouch axis step must not report a release while the trigger is still held.
    EXPECT_FALSE(OrraInput::GetButtonUp(Btn::CrouchButton));
    input->queue(InputEvent::padAxis(PadAxis::LeftTrigger, 0));
    step();
    EXPECT_FALSE(OrraInput::GetButton(Btn::CrouchButton));
}

// Reads the facade in its own per-frame update, which the scene runs before the input
// system's unless the input system goes first.
struct FacadeReader : grit::Component {
    // Latched, because the press edge lasts one frame and the test looks after the step has
    // finished.
    bool sawJump = false;
    void onFrame() override { sawJump = sawJump || OrraInput::GetButtonDown(Btn::JumpButton); }
};

TEST_F(FacadeInput, TheInputSystemUpdatesBeforeEveryReader) {
    // The reader is created before the input system, so creation order alone would update it first
    // and it would miss the press in that frame.
    auto& reader = engine.createObject("Reader").addComponent<FacadeReader>();
    makeSystem();
    // One step with no key down gets both components running before the press that matters.
    step();
    keyDown(Key::F);
    step();
    EXPECT_TRUE(reader.sawJump) << "the press is seen in the frame it happened";
}

TEST_F(FacadeInput, WithoutAnInputSystemEverythingReadsZero) {
    keyDown(Key::F);
    input->queue(InputEvent::padAxis(PadAxis::LeftX, 1));
    step();
    // The static pointer must be null here, and not left pointing at a system from an earlier
    // test's scene.
    EXPECT_EQ(OrraInput::InputButtons.get(), nullptr);
    EXPECT_EQ(OrraInput::GetAxis(Axis::MoveHorizontal), 0);
    EXPECT_FALSE(OrraInput::GetButton(Btn::JumpButton));
    EXPECT_FALSE(OrraInput::GetButtonDown(Btn::JumpButton));
    // And a character in such a scene stands still.
    flatGround();
    // The body template is instantiated directly and given a controller by hand, which keeps an
    // input system out of the scene.
    grit::SceneObject* p = content->instantiate("templates/player_body.json", {}, {});
    ASSERT_NE(p, nullptr);
    p->addComponent<ThirdPersonController>();
    step(20);
    EXPECT_NEAR(p->position().z, 0, 1e-4f);
}

}  // namespace
}  // namespace game::test
