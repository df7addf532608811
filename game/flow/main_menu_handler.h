#pragma once
// The menu scene's handler: loads the save record, switches the menu panels, starts a mode.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class MainMenuHandler : public grit::Component {
  public:
    static inline grit::Ref<MainMenuHandler> Instance;
    /// Seconds the loading panel shows before a mode's scene loads.
    static constexpr double kLoadingDelay = 3;

    grit::Ref<grit::SceneObject> LoadingPanel;
    grit::Ref<grit::SceneObject> GunPanel;
    grit::Ref<grit::SceneObject> mainMenu;

    void onCreated() override;

    /// Story mode: levels 0..15 play in "GamePlay", 16 onward in "OperationMode".
    void ClassicMode();
    /// Wave mode, always in "OperationMode".
    void ZombieMod();
    void OnClickGunSelection();
    void MainMenu();

    static void reflect(grit::TypeBuilder<MainMenuHandler>& t) {
        t.field("LoadingPanel", &MainMenuHandler::LoadingPanel)
            .field("GunPanel", &MainMenuHandler::GunPanel)
            .field("mainMenu", &MainMenuHandler::mainMenu)
            .method("ClassicMode", &MainMenuHandler::ClassicMode)
            .method("ZombieMod", &MainMenuHandler::ZombieMod)
            .method("OnClickGunSelection", &MainMenuHandler::OnClickGunSelection)
            .method("MainMenu", &MainMenuHandler::MainMenu)
            .method("ChangeScene", &MainMenuHandler::ChangeScene)
            .method("ChangeScene2", &MainMenuHandler::ChangeScene2);
    }

  private:
    // Reached only through the delayed calls of the mode buttons.
    void ChangeScene();
    void ChangeScene2();
};

}  // namespace game
