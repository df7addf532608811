#pragma once
// The end of a wave run: a moment after the player died the waves stop, the enemies stand down
// and the panel comes up with the wave reached and the best one, restart and menu.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace game {

class S_WaveManager;
class ThirdPersonController;

class WaveRunOver : public grit::Component {
  public:
    /// Seconds of scaled time between the death and the panel.
    float delay = 1.0f;
    /// The manager stopped; the scene's first when empty.
    grit::Ref<S_WaveManager> waves;
    /// The player watched; the scene's first when empty.
    grit::Ref<ThirdPersonController> player;
    grit::Ref<grit::SceneObject> panel;
    /// Text of the panel that tells the wave reached.
    grit::Ref<grit::SceneObject> body;

    void onFrame() override;

    /// Plays the wave mode again from the first wave (the restart button).
    void Restart();
    /// Back to the menu through the scene's outcome screens (the menu button).
    void Menu();
    bool over() const { return over_; }

    static void reflect(grit::TypeBuilder<WaveRunOver>& t);

  private:
    void end();
    float sinceDeath_ = 0;
    bool over_ = false;
};

}  // namespace game
