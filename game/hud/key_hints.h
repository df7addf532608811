#pragma once
// The desktop HUD's reminder of the controls: one line of the keys that move, fight and drive
// (from the bindings in use, so a rebound key shows at once), and the key to press beside the
// interaction prompt. Hidden while the touch controls are up.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/text.h"

namespace game {

class GameManagerAndUI;

class KeyHints : public grit::Component {
  public:
    /// Whose controls are shown (touch or desktop, on foot or driving); the manager above
    /// this object when empty.
    grit::Ref<GameManagerAndUI> Manager;
    /// The line of hints.
    grit::Ref<grit::Text> Hints;
    /// The object holding the hints (hidden with touch controls).
    grit::Ref<grit::SceneObject> HintsPanel;
    /// The key cap beside the interaction prompt, and the prompt it goes with.
    grit::Ref<grit::SceneObject> InteractKeyCap;
    grit::Ref<grit::Text> InteractKey;
    grit::Ref<grit::Text> InteractText;

    void onFrame() override;

    /// The hint line for the bindings in use, on foot or driving.
    std::string hintLine(bool driving) const;

    static void reflect(grit::TypeBuilder<KeyHints>& t);

  private:
    std::string key(const char* action) const;
    unsigned builtVersion_ = 0;
    int builtDriving_ = -1;
};

}  // namespace game
