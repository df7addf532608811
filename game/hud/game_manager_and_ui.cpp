// The gameplay HUD's manager: touch or desktop, the panels, crosshair, scope, weapon texts,
// health bar and the interaction prompt, each step in the order the frame runs them.
#include "game/hud/game_manager_and_ui.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/math/math.h"
#include "game/common/input_mode.h"
#include "game/common/widgets.h"
#include "game/player/input/touchfield.h"
#include "game/player/third_person_controller.h"
#include "game/player/weapon.h"

namespace game {

namespace {
constexpr grit::Color kAmmoColor{1, 1, 1, 1};
constexpr grit::Color kNoAmmoColor{1, 0, 0, 1};
constexpr float kCrosshairRate = 5;
constexpr float kHealthRate = 10;

// Accepts null and skips objects already in the wanted state, so the steps can call it every frame
// without repeating the switch.
void setActive(grit::SceneObject* o, bool on) {
    if (o && o->activeSelf() != on) o->setActive(on);
}
}  // namespace

// A weapon in Scope mode without a scope texture does not count, so the normal crosshair logic
// stays in force for it. The ticks of the other crosshair use this same test to hide.
bool scopeUp(const ThirdPersonController* p) {
    const Weapon* w = p ? p->WeaponInUse.get() : nullptr;
    return w && p->IsArmed && p->IsAiming && w->AimMode == Weapon::WeaponAimMode::Scope &&
           !w->ScopeTexture.empty();
}

void GameManagerAndUI::onFirstFrame() {
    if (grit::Image* c = Crosshair.get()) {
        // The scene's scale is the size the crosshair returns to after widening. Only x is kept
        // for easing, and it is applied to all three axes.
        CrosshairStartSize = c->object().localScale();
        CurrentSize = CrosshairStartSize.x;
    }
    if (!PlayerCharacter) PlayerCharacter = engine().findFirst<ThirdPersonController>();
    // mobilePanelsStep is held back until this call sets ControlMobilePanels, so for the first 0.1
    // s the touch panels keep the state the scene gave them.
    callLater("enable_mobile_panels_controll", 0.1);
    if (grit::SceneObject* touch = engine().findByName("Touch", true))
        MobileTouchfield = touch->getComponent<Touchfield>();
    // Runs before started_ is set so that a device change found here is not logged; the line at
    // the end of this method reports the mode once.
    followDevice();
    started_ = true;
    // followDevice returns early when the mode already matches, so the touch field is set here as
    // well.
    if (Touchfield* t = MobileTouchfield.get()) setActive(&t->object(), IsMobile);
    grit::log::info(IsMobile ? kTouchLog : kDesktopLog);
}

void GameManagerAndUI::enable_mobile_panels_controll() {
    ControlMobilePanels = true;
}

// Without a player this reads as on foot, which selects the walking buttons.
bool GameManagerAndUI::driving() const {
    const ThirdPersonController* p = PlayerCharacter.get();
    return p && p->IsDriving;
}

// Acts only on a change of device. With SwitchWithLastInput off, IsMobile keeps the value it was
// given.
void GameManagerAndUI::followDevice() {
    if (!SwitchWithLastInput) return;
    const bool touch = InputMode::of(engine()).touch();
    if (touch == IsMobile) return;
    IsMobile = touch;
    if (Touchfield* t = MobileTouchfield.get()) setActive(&t->object(), IsMobile);
    if (started_) grit::log::info(IsMobile ? kTouchLog : kDesktopLog);
}

void GameManagerAndUI::onFrame() {
    // Comes first so that mobilePanelsStep works with this frame's mode.
    followDevice();
    // May be null; the steps that receive it check for that themselves.
    const ThirdPersonController* p = PlayerCharacter.get();
    const float dt = engine().time().deltaTime;
    if (ScaleCrosshairWithPrecision) crosshairStep(p, dt);
    if (DisplayWeaponInformation) weaponInformationStep(p);
    if (DisplayHeatlhBar) healthBarStep(p, dt);
    if (ControlMobilePanels) mobilePanelsStep();
    hideStep(p);
    if (ShowInteractText) interactTextStep(p);
}

// Eases the size back toward its start, applies it, then adds the weapon's spread for the next
// frame. Starting from size 2 with a start size of 1, a frame of 0.02 s moves a tenth of the way,
// to 1.9.
void GameManagerAndUI::crosshairStep(const ThirdPersonController* p, float dt) {
    const Weapon* w = p ? p->WeaponInUse.get() : nullptr;
    // Ends in a test of w, so the widening below can read the weapon.
    const bool armed = p && p->IsArmed && w;
    const bool aiming = p && p->IsAiming;
    grit::Image* cross = Crosshair.get();
    if (cross) {
        CurrentSize =
            grit::lerp(CurrentSize, CrosshairStartSize.x, grit::clamp01(kCrosshairRate * dt));
        cross->object().setLocalScale({CurrentSize, CurrentSize, CurrentSize});
    }
    // Widens with the spread; shown from the next frame on.
    if (armed) CurrentSize += w->ShotErrorProbability * 3 * CrosshairSensibility;
    // scopeUp is true only with a weapon in use, so w is not null where its texture is read.
    const bool scoped = scopeUp(p);
    setScopeShown(scoped, scoped ? w->ScopeTexture : std::string());
    if (!cross) return;
    if (HiddenWhenDriving && !aiming)
        cross->visible = !(p && p->IsDriving);
    else if (HiddenAllUiWhenDie)
        cross->visible = false;
}

// Shows or hides the scope image together with its direct children, which are separate objects and
// do not follow the image's visible flag.
void GameManagerAndUI::setScopeShown(bool shown, const std::string& sprite) {
    grit::Image* scope = Scope.get();
    if (!scope) return;
    // Assigned only when shown, because the caller passes an empty string while hiding; the last
    // sprite therefore stays in place.
    if (shown) scope->sprite = sprite;
    scope->visible = shown;
    for (grit::SceneObject* child : scope->object().children())
        setActive(child, shown);
}

// Follows WeaponInUse alone, not IsArmed. Without a weapon the panel is hidden and both texts are
// cleared, so no old values remain.
void GameManagerAndUI::weaponInformationStep(const ThirdPersonController* p) {
    grit::Text* count = BulletsCount.get();
    grit::Text* name = WeaponName.get();
    const Weapon* w = p ? p->WeaponInUse.get() : nullptr;
    setActive(WeaponInformationPanel.get(), w != nullptr);
    if (!w) {
        if (count) count->text.clear();
        if (name) name->text.clear();
        return;
    }
    if (count) {
        // The warning needs both counts to be used up: 0 and 30 still reads "0/30" in white, while
        // 0 and 0 shows kNoAmmoText in red.
        if (w->BulletsAmounts > 0 || w->TotalBullets > 0) {
            count->text = std::to_string(w->BulletsAmounts) + "/" + std::to_string(w->TotalBullets);
            count->color = kAmmoColor;
        } else {
            count->text = kNoAmmoText;
            count->color = kNoAmmoColor;
        }
    }
    if (name) name->text = w->WeaponName;
}

// Health 100 is a full bar. From a full bar, a drop to 50 with a frame of 0.02 s moves a fifth of
// the way, to 0.9. Without a player the bar keeps its last fill.
void GameManagerAndUI::healthBarStep(const ThirdPersonController* p, float dt) {
    grit::Image* bar = HealthBar.get();
    if (!bar || !p) return;
    bar->fillAmount =
        grit::lerp(bar->fillAmount, p->Health / 100.0f, grit::clamp01(kHealthRate * dt));
}

// The layout mode needs the controls visible even on desktop, so LayoutEditing overrides IsMobile
// here and LayoutDrivingSet replaces the player's real state in choosing the button set.
void GameManagerAndUI::mobilePanelsStep() {
    grit::SceneObject* panel = MobileUIPanel.get();
    if (!IsMobile && !LayoutEditing) {
        // The parent panel is enough to hide everything below it, so the two button sets and the
        // label are left as they are.
        setActive(panel, false);
        return;
    }
    setActive(panel, true);
    const bool drivingSet = LayoutEditing ? LayoutDrivingSet : driving();
    // The two sets are exact opposites, so one of them is switched on whenever the panel is.
    setActive(MobileButtonsPanel.get(), !drivingSet);
    setActive(MobileButtonsDrivingPanel.get(), drivingSet);
    if (grit::Text* label = VehicleButtonLabel.get())
        label->text = drivingSet ? kGetOutLabel : kGetInLabel;
}

void GameManagerAndUI::hideStep(const ThirdPersonController* p) {
    // Only ever hides. Nothing in this step switches the interface back on when the player is
    // alive again, apart from the F2 toggle.
    if (p && p->IsDead && HiddenAllUiWhenDie) setActive(All_UI.get(), false);
    const grit::input::Input* in = grit::input::inputOf(engine());
    // Toggles on the key's press, and flips the object's own state rather than a stored flag.
    if (HiddenUIWhenPressF2 && in && in->keyDown(grit::input::Key::F2))
        if (grit::SceneObject* all = All_UI.get()) all->setActive(!all->activeSelf());
}

// Entering a vehicle is tested last, so its prompt wins when a weapon is in reach too. With
// neither, the text is empty and the panel is hidden.
void GameManagerAndUI::interactTextStep(const ThirdPersonController* p) {
    grit::Text* t = InteractText.get();
    if (!t) return;
    const char* text = "";
    if (p && p->ToPickupWeapon) text = kPickUpText;
    if (p && p->ToEnterVehicle) text = kDriveText;
    // Written only on a change, since this runs every frame.
    if (t->text != text) t->text = text;
    setActive(InteractPanel.get(), *text != '\0');
}

void GameManagerAndUI::reflect(grit::TypeBuilder<GameManagerAndUI>& t) {
    using T = GameManagerAndUI;
    // enable_mobile_panels_controll is registered under the same string that onFirstFrame passes
    // to callLater; keep the two equal.
    t.field("PlayerCharacter", &T::PlayerCharacter)
        .field("IsMobile", &T::IsMobile)
        .field("SwitchWithLastInput", &T::SwitchWithLastInput)
        .field("HiddenAllUiWhenDie", &T::HiddenAllUiWhenDie)
        .field("HiddenUIWhenPressF2", &T::HiddenUIWhenPressF2)
        .field("All_UI", &T::All_UI)
        .field("MobileUIPanel", &T::MobileUIPanel)
        .field("MobileButtonsPanel", &T::MobileButtonsPanel)
        .field("MobileButtonsDrivingPanel", &T::MobileButtonsDrivingPanel)
        .field("ShowInteractText", &T::ShowInteractText)
        .field("InteractText", &T::InteractText)
        .field("InteractPanel", &T::InteractPanel)
        .field("ScaleCrosshairWithPrecision", &T::ScaleCrosshairWithPrecision)
        .field("HiddenWhenDriving", &T::HiddenWhenDriving)
        .field("Crosshair", &T::Crosshair)
        .field("CrosshairSensibility", &T::CrosshairSensibility)
        .field("Scope", &T::Scope)
        .field("DisplayWeaponInformation", &T::DisplayWeaponInformation)
        .field("WeaponName", &T::WeaponName)
        .field("BulletsCount", &T::BulletsCount)
        .field("WeaponInformationPanel", &T::WeaponInformationPanel)
        .field("DisplayHeatlhBar", &T::DisplayHeatlhBar)
        .field("HealthBar", &T::HealthBar)
        .field("VehicleButtonLabel", &T::VehicleButtonLabel)
        .method("enable_mobile_panels_controll", &T::enable_mobile_panels_controll);
}

}  // namespace game
