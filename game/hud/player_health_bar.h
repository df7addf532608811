#pragma once
// The player's health as a bar in a screen corner: the fill eases towards health / MaxHealth,
// a loss lights the lost part in red for a moment, and death empties it. Without a player the
// bar is hidden.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "game/hud/hud_player.h"

namespace game {

class ThirdPersonController;

class PlayerHealthBar : public grit::Component {
  public:
    /// The player shown; the object tagged "Player" when empty.
    grit::Ref<ThirdPersonController> Player;
    /// Filled image showing the health.
    grit::Ref<grit::Image> Fill;
    /// Optional filled image behind the fill that flashes over the part just lost.
    grit::Ref<grit::Image> Flash;
    /// Health of a full bar.
    float MaxHealth = 100;
    /// Rate (per second) at which the fill eases towards the health.
    float FillRate = 10;
    /// Seconds the loss flash takes to fade out.
    float FlashSeconds = 0.6f;

    void onFirstFrame() override;
    void onLateFrame() override;

    /// Share of the bar that the health fills, without easing (0 without a player).
    float targetFill() const { return target_; }
    /// Share shown now.
    float fill() const { return fill_; }
    /// Opacity of the loss flash, 0 to 1 of its own colour's.
    float flashStrength() const;
    bool hasPlayer() const { return hasPlayer_; }

    static void reflect(grit::TypeBuilder<PlayerHealthBar>& t);

  private:
    float healthShare(const ThirdPersonController& player);
    void show();

    HudPlayerLink link_;
    grit::Ref<grit::CanvasGroup> group_;
    float flashAlpha_ = 1;  // the flash image's own alpha
    float fill_ = 0;
    float target_ = 0;
    float flashTimer_ = 0;
    bool hasPlayer_ = false;
    bool synced_ = false;  // the fill jumped to the first health seen
    bool warnedMax_ = false;
};

}  // namespace game
