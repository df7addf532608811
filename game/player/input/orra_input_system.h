#pragma once
// Fills the input facade once per frame, before every other component: the engine's named
// buttons and axes (keyboard, mouse, pad) merged with the on-screen controls of the touch HUD.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/player/input/orra_input.h"
#include "game/player/input/virtual_controls.h"

namespace game {

class OrraInputSystem : public grit::Component {
  public:
    /// Runs before the controller, the camera rig and vehicles read the facade.
    static constexpr int kExecutionOrder = -1000;
    static constexpr int kButtonCount = 11;

    /// The HUD manager; its IsMobile picks touch sources over desktop ones.
    grit::Ref<GameManagerAndUI> Game;
    float MoveHorizontal = 0;
    float MoveVertical = 0;
    float RotateHorizontal = 0;
    float RotateVertical = 0;
    grit::Ref<JoystickVirtual> MovementJoystick;
    grit::Ref<game::Touchfield> Touchfield;
    /// The drag area on the shot button, so that aiming goes on while firing.
    grit::Ref<game::Touchfield> ShotButtonTouchfield;
    grit::Ref<ButtonVirtual> ShotButton, AimingButton, ReloadButton, RunButton, RunButtonRight,
        JumpButton, CrouchButton, RollButton, PickWeaponButton, EnterVehicleButton,
        NextWeaponButton, PreviousWeaponButton, RightButton, LeftButton, ForwardButton, BackButton,
        BrakeButton;
    /// The driving panel's handbrake: held, it holds the next-weapon button, which a vehicle
    /// reads as its brake.
    grit::Ref<ButtonVirtual> HandbrakeButton;

    // Held, pressed this frame, released this frame; one of each per command.
    bool PressedShooting = false, PressedAiming = false, PressedReload = false, PressedRun = false,
         PressedJump = false, PressedCrouch = false, PressedRoll = false,
         PressedPickupWeapon = false, PressedEnterVehicle = false, PressedNextWeapon = false,
         PressedPreviousWeapon = false;
    bool PressedShootingDown = false, PressedAimingDown = false, PressedReloadDown = false,
         PressedRunDown = false, PressedJumpDown = false, PressedCrouchDown = false,
         PressedRollDown = false, PressedPickupWeaponDown = false, PressedEnterVehicleDown = false,
         PressedNextWeaponDown = false, PressedPreviousWeaponDown = false;
    bool PressedShootingUp = false, PressedAimingUp = false, PressedReloadUp = false,
         PressedRunUp = false, PressedJumpUp = false, PressedCrouchUp = false,
         PressedRollUp = false, PressedPickupWeaponUp = false, PressedEnterVehicleUp = false,
         PressedNextWeaponUp = false, PressedPreviousWeaponUp = false;

    void onCreated() override;
    void onFrame() override;

    /// Flags by facade button; out-of-range values read false.
    bool held(OrraInput::Buttons b) const;
    bool down(OrraInput::Buttons b) const;
    bool up(OrraInput::Buttons b) const;
    float axis(OrraInput::Axis a) const;

    static void reflect(grit::TypeBuilder<OrraInputSystem>& t);

    /// The on-screen buttons that show only when they can be used: pick-up near a ground
    /// weapon, reload, aim and shoot while armed (shoot stays with punches), get in near a
    /// vehicle (and stays while driving, to get out). The layout mode shows them all.
    void mobileButtonVisibility();

  private:
    void findControls();
    bool isMobile() const;
};

}  // namespace game
