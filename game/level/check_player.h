#pragma once
// A bystander who fights back: punched by the player, the character's enemy agent is switched
// on, its body stops tipping over and its animator takes on the fighting state graph.
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"
#include "game/ai/vigil_ai.h"

namespace grit {
class Animator;
class Body;
}  // namespace grit

namespace game {

class CheckPlayer : public grit::Component {
  public:
    /// The agent on this character, switched on by a punch.
    grit::Ref<VigilAI> vigilAI;
    /// Controller asset the character fights with.
    std::string warriorController;

    void onFirstFrame() override;
    void onTriggerEnter(grit::Collider& other) override;

    static void reflect(grit::TypeBuilder<CheckPlayer>& t) {
        t.field("vigilAI", &CheckPlayer::vigilAI)
            .field("warriorController", &CheckPlayer::warriorController);
    }

  private:
    grit::Ref<grit::Animator> anim;
    grit::Ref<grit::Body> rb;
};

}  // namespace game
