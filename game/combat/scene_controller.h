#pragma once
// Scene shortcuts: reload the scene a few seconds after the player died, quit on Escape and
// reload on P (both keys off unless asked: the gameplay scenes pause with them).
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class ThirdPersonController;

class SceneController : public grit::Component {
  public:
    bool ResetLevelWhenPlayerDie = false;
    /// Seconds between the player's death and the reload.
    float SecondsToReset = 4;
    bool ExitGameWhenPressEsc = false;
    bool ResetLevelWhenPressP = false;

    void onFirstFrame() override;
    void onFrame() override;
    /// Reloads the active scene.
    void ResetLevel();

    static void reflect(grit::TypeBuilder<SceneController>& t) {
        t.field("ResetLevelWhenPlayerDie", &SceneController::ResetLevelWhenPlayerDie)
            .field("SecondsToReset", &SceneController::SecondsToReset)
            .field("ExitGameWhenPressEsc", &SceneController::ExitGameWhenPressEsc)
            .field("ResetLevelWhenPressP", &SceneController::ResetLevelWhenPressP)
            .method("ResetLevel", &SceneController::ResetLevel);
    }

  private:
    grit::Ref<ThirdPersonController> pl;
};

}  // namespace game
