// The touch HUD played with fingers: presses seen for one frame, two fingers on the stick and
// the look area, a button hidden under a finger, which buttons show when, the weapon's texts
// and the scope, and the switch between touch and desktop controls.
#include "engine/input/input_system.h"
#include "game/common/time_scale.h"
#include "game/hud/key_hints.h"
#include "tests/game/hud/touch_fixture.h"

namespace game::test {
namespace {

using Btn = OrraInput::Buttons;
using Axis = OrraInput::Axis;
using grit::Vec2;

class TouchControls : public TouchScene {};

TEST_F(TouchControls, APressAndAReleaseAreEachSeenInExactlyOneFrame) {
    spawn();
    const Vec2 jump = centre("JumpButton");
    // press() and lift() only queue an event. The step() after them delivers it, so the checks
    // describe the frame that has just run.
    press(0, jump);
    step();
    EXPECT_TRUE(OrraInput::GetButtonDown(Btn::JumpButton));
    EXPECT_TRUE(OrraInput::GetButton(Btn::JumpButton));
    // A frame without new events: the "down" edge is gone while the held state stays. The last
    // step() does the same for the "up" edge.
    step();
    EXPECT_FALSE(OrraInput::GetButtonDown(Btn::JumpButton));
    EXPECT_TRUE(OrraInput::GetButton(Btn::JumpButton)) << "held while the finger stays";
    lift(0, jump);
    step();
    EXPECT_TRUE(OrraInput::GetButtonUp(Btn::JumpButton));
    EXPECT_FALSE(OrraInput::GetButton(Btn::JumpButton));
    step();
    EXPECT_FALSE(OrraInput::GetButtonUp(Btn::JumpButton));
}

TEST_F(TouchControls, ThePressedLookFollowsTheFingerOnRealTimeEvenInAPause) {
    spawn();
    // With the pause held, an animation on game time would stand still and the button would never
    // reach its pressed size.
    TimeScale::of(engine).setHold(TimeHold::Pause, true);
    grit::SceneObject& jump = named("JumpButton");
    const grit::Image& image = *jump.getComponent<grit::Image>();
    EXPECT_NEAR(image.color.a, 0.5f, 0.02f) << "at rest";
    press(0, centre("JumpButton"));
    // 128 frames let the scale and the alpha settle within the 0.01 tolerance: 1.15 and 1 when
    // pressed, 1 and 0.5 at rest.
    step(128);
    EXPECT_NEAR(jump.localScale().x, 1.15f, 0.01f);
    EXPECT_NEAR(image.color.a, 1.0f, 0.01f);
    lift(0, centre("JumpButton"));
    step(128);
    EXPECT_NEAR(jump.localScale().x, 1.0f, 0.01f);
    EXPECT_NEAR(image.color.a, 0.5f, 0.01f);
}

TEST_F(TouchControls, TheStickStopsAtItsRimAndLetsTheKeysBackAtOnce) {
    spawn();
    const Vec2 stick = centre("Stick");
    press(0, stick);
    // The stick's full throw is 150 px, half of its 300-unit base, so 600 px would give 4 if the
    // vector weren't limited to length 1.
    drag(0, stick + Vec2{600, 0});  // far past the rim
    step();
    const auto& joystick = on<JoystickVirtual>("Stick");
    EXPECT_FLOAT_EQ(joystick.inputVector().length(), 1);
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::MoveHorizontal), 1);
    // The knob stops at 0.45 of the base's 300 units.
    EXPECT_FLOAT_EQ(on<grit::RectTransform>("Knob").anchoredPosition.x, 135);
    // The key goes down in the same frame as the finger lifts. The axis has to swing from 1 to
    // below 0 in one step, so a stick that eased back or held on for a frame would fail here.
    keyDown(Key::A);
    lift(0, stick + Vec2{600, 0});
    step();
    EXPECT_EQ(on<grit::RectTransform>("Knob").anchoredPosition.x, 0) << "back to the centre";
    EXPECT_LT(OrraInput::GetAxis(Axis::MoveHorizontal), 0) << "the key moves at once";
}

TEST_F(TouchControls, TwoFingersMoveAndLookAndLiftingTheFirstLeavesTheLookToTheSecond) {
    spawn();
    const Vec2 stick = centre("Stick");
    press(0, stick + Vec2{0, 100});  // two thirds of the way up
    step();
    EXPECT_NEAR(OrraInput::GetAxis(Axis::MoveVertical), 2.0f / 3.0f, 1e-4f);

    const Vec2 look{kWidth * 0.55f, kHeight * 0.6f};  // open ground of the look area
    // The second finger lands a frame before it moves, so the drag is measured from a known point:
    // 20 px / 5 = 4.
    press(1, look);
    step();
    drag(1, look + Vec2{20, 0});
    step();
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::RotateHorizontal), 4) << "20 px / 5";

    lift(0, stick + Vec2{0, 100});
    step();
    EXPECT_EQ(OrraInput::GetAxis(Axis::MoveVertical), 0) << "the stick let go";
    EXPECT_EQ(OrraInput::GetAxis(Axis::RotateHorizontal), 0) << "the second finger is still";
    // Positions are absolute, while the look turns by the change since the last one: from +20 to
    // +60 is 40 px, giving 8, and from 0 to -10 is 10 px down, giving -2.
    drag(1, look + Vec2{60, -10});
    step();
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::RotateHorizontal), 8) << "40 px / 5, its own";
    EXPECT_FLOAT_EQ(OrraInput::GetAxis(Axis::RotateVertical), -2) << "10 px down";
}

TEST_F(TouchControls, AButtonHiddenUnderAFingerLetsGoAndNeitherFiresNorPicksUpAgain) {
    spawn();
    select(Rifle);
    player->EnabledPunchAttacks = false;  // bare hands then hide the shot button
    const Vec2 fire = centre("ShotButton");
    press(0, fire);
    step();
    ASSERT_TRUE(OrraInput::GetButton(Btn::ShotButton));
    bareHands();  // bare hands: the button goes while the finger is on it
    EXPECT_FALSE(shown("ShotButton"));
    const auto& shot = on<ButtonVirtual>("ShotButton");
    // Hiding the button has to clear its own flags as well as the input's answer, or a stale press
    // would return with the button.
    EXPECT_FALSE(shot.IsPressed || shot.IsPressedDown || shot.IsPressedUp || shot.IsPressedVisual);
    EXPECT_FALSE(OrraInput::GetButton(Btn::ShotButton));

    // Finger 0 is still down where the button reappears. That must not count as a press, so the
    // magazine is watched for 30 frames.
    Weapon& rifle = select(Rifle);
    EXPECT_TRUE(shown("ShotButton"));
    const int rounds = rifle.BulletsAmounts;
    step(30);
    EXPECT_EQ(rifle.BulletsAmounts, rounds) << "no shot without a new press";
    lift(0, fire);
    step();
    EXPECT_FALSE(OrraInput::GetButtonUp(Btn::ShotButton)) << "the late release goes nowhere";

    // The pick-up button, hidden as the player walks off the weapon with the finger on it.
    player->ToPickupWeapon = true;
    // The flag is set by hand, with no weapon on the ground; the HUD picks it up in this step.
    step();
    ASSERT_TRUE(shown("WeaponButton"));
    press(1, centre("WeaponButton"));
    step();
    ASSERT_TRUE(OrraInput::GetButtonDown(Btn::PickupButton));
    player->ToPickupWeapon = false;
    step();
    EXPECT_FALSE(shown("WeaponButton"));
    // step() sits in the loop's increment, so the first pass checks the frame that hid the button
    // and the next two passes the frames after it. Neither a repeated press nor a late release may
    // show up.
    for (int i = 0; i < 3; ++i, step()) {
        EXPECT_FALSE(OrraInput::GetButtonDown(Btn::PickupButton));
        EXPECT_FALSE(OrraInput::GetButtonUp(Btn::PickupButton));
    }
}

TEST_F(TouchControls, ButtonsShowOnlyWhenTheyCanBeUsed) {
    spawn();
    // The fields up to `driving` are the state to set; those from `weaponButton` on are what
    // should then be visible.
    struct Row {
        const char* state;
        int weapon;  // -1 bare hands
        bool punches, pickup, enter, driving;
        bool weaponButton, reload, aim, shot, vehicle;
    };
    // The shot button keeps whatever it showed while punches are on, and the vehicle button
    // while driving (to get out).
    const Row rows[] = {
        {"bare hands, punching", -1, true, false, false, false, false, false, false, true, false},
        {"at a ground weapon", -1, true, true, false, false, true, false, false, true, false},
        {"armed", Rifle, true, false, false, false, false, true, true, true, false},
        {"bare hands, no punches", -1, false, false, false, false, false, false, false, false,
         false},
        {"punches again", -1, true, false, false, false, false, false, false, false, false},
        {"at a vehicle", -1, true, false, true, false, false, false, false, false, true},
        {"driving", -1, true, false, false, true, false, false, false, false, true},
        {"walked away", -1, true, false, false, false, false, false, false, false, false},
    };
    // The rows share one scene and their order matters. "punches again" sets the same state as the
    // first row yet expects no shot button, because the row before it hid the button and punches
    // only keep what was there. Reordering or removing rows changes what later ones should expect.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.state);
        // Changing the weapon runs frames of its own, during which the previous row's flags still
        // hold. The flags are therefore set after it, and the single step() below shows their
        // effect.
        if (r.weapon < 0)
            bareHands();
        else if (player->WeaponID != r.weapon)
            select(r.weapon);
        player->EnabledPunchAttacks = r.punches;
        player->ToPickupWeapon = r.pickup;
        player->ToEnterVehicle = r.enter;
        player->IsDriving = r.driving;
        step();
        EXPECT_EQ(shown("WeaponButton"), r.weaponButton);
        EXPECT_EQ(shown("ReloadButton"), r.reload);
        EXPECT_EQ(shown("AimingButton"), r.aim);
        EXPECT_EQ(shown("ShotButton"), r.shot);
        EXPECT_EQ(shown("VehicleButton"), r.vehicle);
    }
}

TEST_F(TouchControls, WeaponNameAndAmmunitionShowWithAGunInHand) {
    spawn();
    EXPECT_FALSE(shown("WeaponInfo")) << "bare hands";
    Weapon& rifle = select(Rifle);
    struct Row {
        int magazine, reserve;
        const char* text;
        grit::Color color;
    };
    // Red "No ammo" needs both counts at zero: an empty magazine with 5 in reserve, or 3 rounds
    // with no reserve, still shows the white numbers.
    const Row rows[] = {{10, 150, "10/150", {1, 1, 1, 1}},
                        {0, 5, "0/5", {1, 1, 1, 1}},
                        {3, 0, "3/0", {1, 1, 1, 1}},
                        {0, 0, "No ammo", {1, 0, 0, 1}}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // The counts are written straight into the weapon, so no shot or reload is needed, and the
        // text has to follow within one frame.
        rifle.BulletsAmounts = r.magazine;
        rifle.TotalBullets = r.reserve;
        step();
        EXPECT_TRUE(shown("WeaponInfo"));
        EXPECT_EQ(on<grit::Text>("Ammo").text, r.text);
        EXPECT_EQ(on<grit::Text>("Ammo").color, r.color);
        EXPECT_EQ(on<grit::Text>("Name").text, "Rifle");
    }
    bareHands();
    EXPECT_FALSE(shown("WeaponInfo"));
    // The text is emptied as well as hidden, so the last weapon's count isn't left in it.
    EXPECT_EQ(on<grit::Text>("Ammo").text, "");
}

TEST_F(TouchControls, TheSnipersScopeCoversTheViewWhileAimedAndTheCrosshairGivesWay) {
    spawn();
    const grit::Image& scope = on<grit::Image>("Scope");
    select(Rifle);
    player->IsAiming = true;
    step();
    EXPECT_FALSE(scope.visible) << "the rifle has no scope";
    select(Sniper);
    // Set again after the switch, so the test doesn't depend on aiming surviving a change of
    // weapon.
    player->IsAiming = true;
    // The scope has 20 frames to appear, but once aiming ends it must be gone after a single one.
    step(20);
    EXPECT_TRUE(scope.visible);
    EXPECT_EQ(scope.sprite, "ui/scope.png");
    EXPECT_TRUE(shown("Surround"));
    EXPECT_FALSE(crosshair->shown());
    player->IsAiming = false;
    step();
    EXPECT_FALSE(scope.visible);
    EXPECT_FALSE(shown("Surround"));
    EXPECT_TRUE(crosshair->shown());
}

TEST_F(TouchControls, ATouchBringsTheTouchControlsAndAKeyTheDesktopOnes) {
    // Leaves `forceTouch` off, so the kind of input that arrives decides which controls show.
    spawn(false);
    // Desktop: the look area and, once the panels' control starts, the touch panel are hidden.
    EXPECT_FALSE(manager->IsMobile);
    EXPECT_FALSE(shown("TouchControls"));
    // Checks the panel's own flag, so a hidden parent can't make this pass. The later shown()
    // calls need the parents active too.
    EXPECT_FALSE(named("Touch").activeSelf());
    EXPECT_TRUE(shown("HintBar")) << "the keys are shown instead";
    const std::string& hints = named("HintBar").findChild("Text")->getComponent<grit::Text>()->text;
    EXPECT_NE(hints.find("F jump"), std::string::npos) << hints;

    press(0, {kWidth / 2, kHeight / 2});
    step();
    EXPECT_TRUE(manager->IsMobile);
    // The touch sets `IsMobile` in the step before; the panels are given one more frame to follow
    // it.
    step();
    EXPECT_TRUE(shown("TouchControls"));
    EXPECT_TRUE(shown("Touch"));
    EXPECT_FALSE(shown("HintBar"));
    // The finger is lifted first, so the key is the latest input when the mode is chosen.
    lift(0, {kWidth / 2, kHeight / 2});
    tap(Key::W);
    step();
    EXPECT_FALSE(manager->IsMobile);
    EXPECT_FALSE(shown("TouchControls"));

    // `IsMobile` is false at this point and only a key follows, so its return to true comes from
    // this flag and not from a touch.
    InputMode::of(engine).forceTouch = true;  // a phone stays on touch whatever comes in
    tap(Key::W);
    step();
    EXPECT_TRUE(manager->IsMobile);
}

}  // namespace
}  // namespace game::test
