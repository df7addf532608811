#pragma once
// Four ticks around the screen centre whose gap follows the spread of the gun in the player's
// hands: it opens with each shot and closes again as the spread recovers. Shown only while a
// gun is drawn (aiming or not); hidden bare-handed, while driving, behind a scope and once the
// player is dead.
#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/hud/hud_player.h"

namespace game {

class ThirdPersonController;

class Crosshair : public grit::Component {
  public:
    /// The player whose gun is shown; the object tagged "Player" when empty.
    grit::Ref<ThirdPersonController> Player;
    /// The ticks, each anchored at the centre with its pivot on the edge facing it.
    grit::Ref<grit::RectTransform> Top, Bottom, Left, Right;
    /// Distance of the ticks from the centre at zero spread, in canvas units.
    float RestGap = 12;
    /// Gap opened per unit of spread while the spread is small.
    float GapPerSpread = 30;
    /// The gap approaches this and never passes it.
    float MaxGap = 100;
    /// Rate (per second) at which the gap closes in on a smaller spread; it opens at once.
    float CloseRate = 12;
    /// Opacity change per second of real time when the crosshair shows or hides.
    float FadeSpeed = 8;

    void onFirstFrame() override;
    void onLateFrame() override;

    /// Gap for a spread, without easing.
    float gapForSpread(float spread) const;
    /// Gap shown now.
    float gap() const { return gap_; }
    /// Whether the crosshair is wanted now (its opacity follows).
    bool shown() const { return shown_; }
    float opacity() const;

    static void reflect(grit::TypeBuilder<Crosshair>& t);

  private:
    void place(float gap);

    HudPlayerLink link_;
    grit::Ref<grit::CanvasGroup> group_;
    float gap_ = 0;
    bool shown_ = false;
};

/// True while the player holds a gun it can fire: armed, alive, on foot and not looking
/// through a scope (which has its own reticle).
bool crosshairWanted(const ThirdPersonController* player);

}  // namespace game
