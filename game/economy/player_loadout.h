#pragma once
// The guns the player takes into a mission: bare hands plus the guns owned in the shop (the first
// gun always), with the gun last chosen there in hand. Guns not owned are locked, so switching
// passes them by.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/player/third_person_controller.h"

namespace game {

class PlayerLoadout : public grit::Component {
  public:
    /// The armed player; empty: the first one on this object or below it, else in the scene.
    grit::Ref<ThirdPersonController> player;

    void onFirstFrame() override;

    /// Owned in the shop: "Gun" + index holds 1; the first gun always is.
    static bool owned(grit::Engine& engine, int gunIndex);

    static void reflect(grit::TypeBuilder<PlayerLoadout>& t) {
        t.field("player", &PlayerLoadout::player);
    }
};

}  // namespace game
