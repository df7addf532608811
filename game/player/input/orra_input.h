#pragma once
// The player's commands as the controller, the camera rig and vehicles read them: four axes and
// eleven buttons, each button held / pressed this frame / released this frame. The values are
// those of the scene's OrraInputSystem at its latest per-frame update; with none, 0 and false.
#include "engine/core/handle.h"

namespace game {

class OrraInputSystem;

class OrraInput {
  public:
    enum class Axis : int {
        MoveHorizontal = 0,
        MoveVertical = 1,
        RotateHorizontal = 2,
        RotateVertical = 3
    };
    enum class Buttons : int {
        ShotButton = 0,
        AmingButton = 1,
        JumpButton = 2,
        RunButton = 3,
        RollButton = 4,
        CrouchButton = 5,
        ReloadButton = 6,
        PickupButton = 7,
        EnterVehicleButton = 8,
        PreviousWeaponButton = 9,
        NextWeaponButton = 10,
    };

    /// The scene's input system; each input system claims it when created if it is empty.
    static inline grit::Ref<OrraInputSystem> InputButtons;

    static float GetAxis(Axis axis);
    static bool GetButton(Buttons button);
    static bool GetButtonDown(Buttons button);
    static bool GetButtonUp(Buttons button);
};

}  // namespace game
