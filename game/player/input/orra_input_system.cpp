/*
 * Gathers the player's commands once per frame from the engine's input and the touch HUD, and
 * keeps them as flags and axis values. onFrame fills the down, held and up flags through tables of
 * member pointers, then lets later steps override earlier ones, so their order matters. The static
 * OrraInput functions read the stored values through one shared reference and answer 0 or false
 * while it is empty. The touch widgets are looked up by onCreated, and one that is not found reads
 * as not pressed. In touch mode the frame ends by matching the visible buttons to the player's
 * state.
 */
#include "game/player/input/orra_input_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "game/player/third_person_controller.h"

namespace game {

namespace {

using Flags = bool OrraInputSystem::*;
// The values index kFlagSets, so the two must keep the same order.
enum Kind { kDown = 0, kHeld = 1, kUp = 2 };

// Flag index per command, in the order of the fields.
enum Command { Shooting, Aiming, Reload, Run, Jump, Crouch, Roll, Pickup, Enter, Next, Previous };

// Indexed by Command, like the two tables below and the names in reflect. An entry out of place
// would compile and quietly route one command to another.
constexpr Flags kHeldFlags[] = {
    &OrraInputSystem::PressedShooting,      &OrraInputSystem::PressedAiming,
    &OrraInputSystem::PressedReload,        &OrraInputSystem::PressedRun,
    &OrraInputSystem::PressedJump,          &OrraInputSystem::PressedCrouch,
    &OrraInputSystem::PressedRoll,          &OrraInputSystem::PressedPickupWeapon,
    &OrraInputSystem::PressedEnterVehicle,  &OrraInputSystem::PressedNextWeapon,
    &OrraInputSystem::PressedPreviousWeapon};
constexpr Flags kDownFlags[] = {
    &OrraInputSystem::PressedShootingDown,      &OrraInputSystem::PressedAimingDown,
    &OrraInputSystem::PressedReloadDown,        &OrraInputSystem::PressedRunDown,
    &OrraInputSystem::PressedJumpDown,          &OrraInputSystem::PressedCrouchDown,
    &OrraInputSystem::PressedRollDown,          &OrraInputSystem::PressedPickupWeaponDown,
    &OrraInputSystem::PressedEnterVehicleDown,  &OrraInputSystem::PressedNextWeaponDown,
    &OrraInputSystem::PressedPreviousWeaponDown};
constexpr Flags kUpFlags[] = {
    &OrraInputSystem::PressedShootingUp,      &OrraInputSystem::PressedAimingUp,
    &OrraInputSystem::PressedReloadUp,        &OrraInputSystem::PressedRunUp,
    &OrraInputSystem::PressedJumpUp,          &OrraInputSystem::PressedCrouchUp,
    &OrraInputSystem::PressedRollUp,          &OrraInputSystem::PressedPickupWeaponUp,
    &OrraInputSystem::PressedEnterVehicleUp,  &OrraInputSystem::PressedNextWeaponUp,
    &OrraInputSystem::PressedPreviousWeaponUp};
constexpr const Flags* kFlagSets[] = {kDownFlags, kHeldFlags, kUpFlags};

// Facade button -> command.
constexpr Command kCommandOf[] = {Shooting, Aiming, Jump,  Run,      Roll, Crouch,
                                  Reload,   Pickup, Enter, Previous, Next};

// The public button numbers differ from the table order, so they are translated here: JumpButton
// is 2 but Jump is 4. A value outside the range gives -1, which callers must test before indexing.
int commandOf(OrraInput::Buttons b) {
    const int i = static_cast<int>(b);
    return i >= 0 && i < OrraInputSystem::kButtonCount ? kCommandOf[i] : -1;
}

// An unassigned button reads as not pressed, so a HUD may leave out controls.
bool virtualFlag(const grit::Ref<ButtonVirtual>& ref, Kind k) {
    const ButtonVirtual* b = ref.get();
    if (!b) return false;
    return k == kDown ? b->IsPressedDown : k == kHeld ? b->IsPressed : b->IsPressedUp;
}

bool engineButton(const grit::input::Input* in, const char* name, Kind k) {
    if (!in) return false;
    return k == kDown ? in->buttonDown(name) : k == kHeld ? in->button(name) : in->buttonUp(name);
}

// Gives an empty reference when no object has the name or the object lacks the component.
template <class T>
grit::Ref<T> onObjectNamed(grit::Engine& e, const char* name) {
    grit::SceneObject* o = e.findByName(name, true);
    return o ? grit::Ref<T>(o->getComponent<T>()) : grit::Ref<T>();
}

}  // namespace

float OrraInput::GetAxis(Axis axis) {
    const OrraInputSystem* s = InputButtons.get();
    return s ? s->axis(axis) : 0.0f;
}
bool OrraInput::GetButton(Buttons button) {
    const OrraInputSystem* s = InputButtons.get();
    return s && s->held(button);
}
bool OrraInput::GetButtonDown(Buttons button) {
    const OrraInputSystem* s = InputButtons.get();
    return s && s->down(button);
}
bool OrraInput::GetButtonUp(Buttons button) {
    const OrraInputSystem* s = InputButtons.get();
    return s && s->up(button);
}

bool OrraInputSystem::held(OrraInput::Buttons b) const {
    const int c = commandOf(b);
    // The test on c must come first, since -1 would read before the start of the table.
    return c >= 0 && this->*kHeldFlags[c];
}
bool OrraInputSystem::down(OrraInput::Buttons b) const {
    const int c = commandOf(b);
    return c >= 0 && this->*kDownFlags[c];
}
bool OrraInputSystem::up(OrraInput::Buttons b) const {
    const int c = commandOf(b);
    return c >= 0 && this->*kUpFlags[c];
}

float OrraInputSystem::axis(OrraInput::Axis a) const {
    switch (a) {
        case OrraInput::Axis::MoveHorizontal:
            return MoveHorizontal;
        case OrraInput::Axis::MoveVertical:
            return MoveVertical;
        case OrraInput::Axis::RotateHorizontal:
            return RotateHorizontal;
        case OrraInput::Axis::RotateVertical:
            return RotateVertical;
    }
    // Reached only by a value cast from outside the enum.
    return 0;
}

void OrraInputSystem::onCreated() {
    // The first system created keeps the role; a later one does not push it out.
    if (!OrraInput::InputButtons) OrraInput::InputButtons = this;
    findControls();
}

void OrraInputSystem::findControls() {
    grit::Engine& e = engine();
    Game = e.findFirst<GameManagerAndUI>(true);
    // The type needs its namespace here because the member of the same name hides it.
    Touchfield = onObjectNamed<game::Touchfield>(e, "Touch");
    // The shot button's object is looked up twice, here for its drag area and below for its press,
    // so one finger can fire and turn the view.
    ShotButtonTouchfield = onObjectNamed<game::Touchfield>(e, "ShotButton");
    MovementJoystick = e.findFirst<JoystickVirtual>(true);
    struct Named {
        grit::Ref<ButtonVirtual> OrraInputSystem::*field;
        const char* object;
    };
    // The strings must match the names of the HUD objects in the scene. Renaming an object leaves
    // its field empty and its button without effect.
    static constexpr Named kButtons[] = {
        {&OrraInputSystem::ShotButton, "ShotButton"},
        {&OrraInputSystem::AimingButton, "AimingButton"},
        {&OrraInputSystem::JumpButton, "JumpButton"},
        {&OrraInputSystem::RunButton, "RunButton"},
        {&OrraInputSystem::RunButtonRight, "RightRunButton"},
        {&OrraInputSystem::RollButton, "RollButton"},
        {&OrraInputSystem::CrouchButton, "CrouchButton"},
        {&OrraInputSystem::ReloadButton, "ReloadButton"},
        {&OrraInputSystem::PickWeaponButton, "WeaponButton"},
        {&OrraInputSystem::EnterVehicleButton, "VehicleButton"},
        {&OrraInputSystem::PreviousWeaponButton, "PreviousWeaponButton"},
        {&OrraInputSystem::NextWeaponButton, "NextWeaponButton"},
        {&OrraInputSystem::RightButton, "RightButton"},
        {&OrraInputSystem::LeftButton, "LeftButton"},
        {&OrraInputSystem::ForwardButton, "ForwardButton"},
        {&OrraInputSystem::BackButton, "BackButton"},
        {&OrraInputSystem::BrakeButton, "BrakeButton"},
        {&OrraInputSystem::HandbrakeButton, "HandbrakeButton"},
    };
    for (const Named& n : kButtons)
        this->*n.field = onObjectNamed<ButtonVirtual>(e, n.object);
}

bool OrraInputSystem::isMobile() const {
    const GameManagerAndUI* g = Game.get();
    return g && g->IsMobile;
}

void OrraInputSystem::onFrame() {
    // Claims the role again when the system that held it is gone, so the commands do not stay
    // silent.
    if (!OrraInput::InputButtons) OrraInput::InputButtons = this;
    const grit::input::Input* in = grit::input::inputOf(engine());
    const bool mobile = isMobile();

    // Pressed this frame, then held, then released this frame.
    for (Kind k : {kDown, kHeld, kUp}) {
        const Flags* f = kFlagSets[k];
        auto q = [&](const char* name) { return engineButton(in, name, k); };
        auto v = [&](const grit::Ref<ButtonVirtual>& b) { return virtualFlag(b, k); };
        // Shooting and aiming take exactly one source, touch or engine, depending on the mode. The
        // commands further down accept both at once.
        this->*f[Shooting] = mobile ? v(ShotButton) : q("Fire1");
        // The touch aim button toggles: its held flag is its press.
        this->*f[Aiming] = mobile ? virtualFlag(AimingButton, k == kHeld ? kDown : k) : q("Fire2");
        this->*f[Reload] = q("Reload") || v(ReloadButton);
        this->*f[Jump] = q("Jump") || v(JumpButton);
        this->*f[Run] = q("Run") || v(RunButton) || v(RunButtonRight);
        this->*f[Roll] = q("Roll") || v(RollButton);
        this->*f[Crouch] = q("Crouch") || v(CrouchButton);
        this->*f[Pickup] = q("Interact") || v(PickWeaponButton);
        // Shares its engine button with pickup. One press next to a weapon and a vehicle sets both
        // commands, and drivingStep handles the pickup first.
        this->*f[Enter] = q("Interact") || v(EnterVehicleButton);
        this->*f[Next] = q("Next") || v(NextWeaponButton);
        this->*f[Previous] = q("Previous") || v(PreviousWeaponButton);
    }

    // Movement: the engine axis plus the stick (which reports the engine axis while at rest).
    const float h = in ? in->axis("Horizontal") : 0.0f;
    const float vtc = in ? in->axis("Vertical") : 0.0f;
    const JoystickVirtual* stick = MovementJoystick.get();
    // The clamp is needed because the two sources add up: with a stick at rest, an axis of 0.7
    // sums to 1.4 and is cut to 1. Without a stick it stays 0.7.
    MoveHorizontal = std::clamp(h + (stick ? stick->Horizontal(h) : 0.0f), -1.0f, 1.0f);
    MoveVertical = std::clamp(vtc + (stick ? stick->Vertical(vtc) : 0.0f), -1.0f, 1.0f);
    // Held direction buttons win, in this order (back over forward, left over right).
    if (virtualFlag(ForwardButton, kHeld)) MoveVertical = 1;
    if (virtualFlag(BackButton, kHeld)) MoveVertical = -1;
    if (virtualFlag(RightButton, kHeld)) MoveHorizontal = 1;
    if (virtualFlag(LeftButton, kHeld)) MoveHorizontal = -1;
    // Vehicles read a held jump as full throttle, and a held next-weapon as the brake.
    if (virtualFlag(BrakeButton, kHeld)) PressedJump = true;
    // Only the held flag is raised. Weapon switching listens to the down flag, so braking does not
    // change weapons.
    if (virtualFlag(HandbrakeButton, kHeld)) PressedNextWeapon = true;

    if (mobile) {
        const game::Touchfield* look = Touchfield.get();
        const game::Touchfield* shot = ShotButtonTouchfield.get();
        // Drags on the look area and on the shot button add up, which allows turning while firing.
        // Drags of 10 and 5 along x give 2 + 1 = 3.
        const grit::Vec2 a = look ? look->TouchDistance : grit::Vec2{};
        const grit::Vec2 b = shot ? shot->TouchDistance : grit::Vec2{};
        RotateHorizontal = a.x / 5 + b.x / 5;
        RotateVertical = a.y / 5 + b.y / 5;
    } else {
        RotateHorizontal = in ? in->axis("Mouse X") : 0.0f;
        RotateVertical = in ? in->axis("Mouse Y") : 0.0f;
    }

    // The crouch axis (a pad trigger) replaces the held and released crouch flags.
    const float crouchAxis = in ? in->axis("Crouch") : 0.0f;
    PressedCrouch = crouchAxis < -0.9f && !PressedCrouch;
    PressedCrouchUp = crouchAxis > 0.9f && !PressedCrouch;

    const GameManagerAndUI* hud = Game.get();
    // Layout editing needs the buttons outside touch mode too.
    if (mobile || (hud && hud->LayoutEditing)) mobileButtonVisibility();
}

void OrraInputSystem::mobileButtonVisibility() {
    const GameManagerAndUI* g = Game.get();
    auto show = [](const grit::Ref<ButtonVirtual>& ref, bool on) {
        // Changes the object only when its state differs. Hiding a button that is held also drops
        // its press, because ButtonVirtual releases everything when disabled.
        if (ButtonVirtual* b = ref.get(); b && b->object().activeSelf() != on)
            b->object().setActive(on);
    };
    if (g && g->LayoutEditing) {
        // While the layout is being edited these buttons show whatever the player is doing, so
        // that each can be seen in place.
        for (const auto* ref :
             {&PickWeaponButton, &ReloadButton, &AimingButton, &ShotButton, &EnterVehicleButton})
            show(*ref, true);
        return;
    }
    const ThirdPersonController* p = g ? g->PlayerCharacter.get() : nullptr;
    // Without a player the buttons keep their last state.
    if (!p) return;
    show(PickWeaponButton, p->ToPickupWeapon);
    show(ReloadButton, p->IsArmed);
    show(AimingButton, p->IsArmed);
    // With punches enabled the button also works with bare hands, so its visibility is left alone.
    if (!p->EnabledPunchAttacks) show(ShotButton, p->IsArmed);
    // Getting in clears ToEnterVehicle, so without this test the button would vanish during the
    // ride and a touch player could not get out.
    if (!p->IsDriving) show(EnterVehicleButton, p->ToEnterVehicle);
}

void OrraInputSystem::reflect(grit::TypeBuilder<OrraInputSystem>& t) {
    t.field("Game", &OrraInputSystem::Game)
        .field("MoveHorizontal", &OrraInputSystem::MoveHorizontal)
        .field("MoveVertical", &OrraInputSystem::MoveVertical)
        .field("RotateHorizontal", &OrraInputSystem::RotateHorizontal)
        .field("RotateVertical", &OrraInputSystem::RotateVertical);
    // Same order as Command, because one index picks the name and all three flags. Index 2, for
    // example, registers PressedReload, PressedReloadDown and PressedReloadUp.
    static const char* const kNames[] = {
        "Shooting", "Aiming",       "Reload",       "Run",        "Jump",          "Crouch",
        "Roll",     "PickupWeapon", "EnterVehicle", "NextWeapon", "PreviousWeapon"};
    for (int i = 0; i < kButtonCount; ++i) {
        const std::string n = std::string("Pressed") + kNames[i];
        t.field(n, kHeldFlags[i]).field(n + "Down", kDownFlags[i]).field(n + "Up", kUpFlags[i]);
    }
}

}  // namespace game
