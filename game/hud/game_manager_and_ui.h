#pragma once
// The gameplay HUD's manager, one per gameplay scene: touch or desktop controls (`IsMobile`,
// read by the input system and the camera rig), which touch panel shows (on foot or driving),
// the crosshair that widens with the spread, the sniper's scope overlay, the weapon's name and
// ammunition, the health bar, the interaction prompt, and hiding the HUD (death, F2).
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "engine/math/vec.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class ThirdPersonController;
class Touchfield;

class GameManagerAndUI : public grit::Component {
  public:
    /// Before the input system, so a touch switches the controls in the frame it lands.
    static constexpr int kExecutionOrder = -1200;

    /// The character shown; the first in the scene at start when empty.
    grit::Ref<ThirdPersonController> PlayerCharacter;
    /// The game runs with touch controls.
    bool IsMobile = false;
    /// `IsMobile` follows the device: always with --mobile, else whenever the last input was a
    /// touch (keys, mouse and pad bring the desktop HUD back).
    bool SwitchWithLastInput = false;
    bool HiddenAllUiWhenDie = false;
    /// The F2 key toggles the HUD.
    bool HiddenUIWhenPressF2 = false;
    /// The root of the HUD.
    grit::Ref<grit::SceneObject> All_UI;
    /// All touch controls, the on-foot buttons and the driving buttons.
    grit::Ref<grit::SceneObject> MobileUIPanel;
    grit::Ref<grit::SceneObject> MobileButtonsPanel;
    grit::Ref<grit::SceneObject> MobileButtonsDrivingPanel;
    bool ShowInteractText = false;
    grit::Ref<grit::Text> InteractText;
    /// The prompt's backing, shown only while there is a prompt.
    grit::Ref<grit::SceneObject> InteractPanel;
    /// Runs the crosshair, scope and crosshair-hiding steps.
    bool ScaleCrosshairWithPrecision = false;
    /// Hide the crosshair while driving.
    bool HiddenWhenDriving = false;
    grit::Ref<grit::Image> Crosshair;
    /// How much the spread widens the crosshair.
    float CrosshairSensibility = 0.15f;
    /// The scope overlay; its children (the surround) show and hide with it.
    grit::Ref<grit::Image> Scope;
    bool DisplayWeaponInformation = false;
    grit::Ref<grit::Text> WeaponName;
    grit::Ref<grit::Text> BulletsCount;
    /// The box behind the two texts, shown only with a weapon in use.
    grit::Ref<grit::SceneObject> WeaponInformationPanel;
    bool DisplayHeatlhBar = false;
    /// A filled image.
    grit::Ref<grit::Image> HealthBar;
    /// The get-in / get-out button's label.
    grit::Ref<grit::Text> VehicleButtonLabel;
    /// The layout mode is on: the touch panel and every control in it show, whatever the input.
    bool LayoutEditing = false;
    /// In the layout mode, the driving set shows instead of the on-foot one.
    bool LayoutDrivingSet = false;

    static constexpr const char* kPickUpText = "Pick up weapon";
    static constexpr const char* kDriveText = "Drive the vehicle";
    static constexpr const char* kNoAmmoText = "No ammo";
    static constexpr const char* kGetInLabel = "GET IN";
    static constexpr const char* kGetOutLabel = "GET OUT";
    static constexpr const char* kTouchLog = "HUD: touch controls";
    static constexpr const char* kDesktopLog = "HUD: desktop controls";

    void onFirstFrame() override;
    void onFrame() override;
    /// Starts the panels' control (called by name 0.1 s after start).
    void enable_mobile_panels_controll();

    bool controlsMobilePanels() const { return ControlMobilePanels; }
    float crosshairSize() const { return CurrentSize; }
    /// The character is driving (false without one).
    bool driving() const;

    static void reflect(grit::TypeBuilder<GameManagerAndUI>& t);

  private:
    void followDevice();
    void crosshairStep(const ThirdPersonController* p, float dt);
    void setScopeShown(bool shown, const std::string& sprite);
    void weaponInformationStep(const ThirdPersonController* p);
    void healthBarStep(const ThirdPersonController* p, float dt);
    void mobilePanelsStep();
    void hideStep(const ThirdPersonController* p);
    void interactTextStep(const ThirdPersonController* p);

    grit::Ref<Touchfield> MobileTouchfield;
    bool ControlMobilePanels = false;
    bool started_ = false;
    grit::Vec3 CrosshairStartSize{1, 1, 1};
    float CurrentSize = 1;
};

/// The character looks through a scope: armed, aiming, with a scoped weapon that has a scope
/// picture. The crosshair then gives way to the scope's own reticle.
bool scopeUp(const ThirdPersonController* player);

}  // namespace game
