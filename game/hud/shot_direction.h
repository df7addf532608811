#pragma once
// Where the last enemy round came from: of four marks at the screen's edges (ahead, right,
// behind, left of the view), the one toward the shooter lights up when a round strikes the
// player and fades out. Together with the tracer, the muzzle flash and the shot's sound placed
// at the gun, it tells the player where to look.
#include <array>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/ui/image.h"
#include "game/hud/hud_player.h"

namespace game {

class ThirdPersonController;

class ShotDirection : public grit::Component {
  public:
    enum Side : int { Ahead = 0, Right = 1, Behind = 2, Left = 3 };

    /// The player shown; the object tagged "Player" when empty.
    grit::Ref<ThirdPersonController> Player;
    grit::Ref<grit::Image> AheadMark, RightMark, BehindMark, LeftMark;
    /// Seconds a mark takes to fade out.
    float ShowSeconds = 1.2f;

    void onFirstFrame() override;
    void onLateFrame() override;

    /// How lit a side's mark is, 0 to 1.
    float strength(Side s) const;
    /// The side of the view a point lies on.
    static Side sideOf(grit::Vec3 viewForward, grit::Vec3 fromViewer);

    static void reflect(grit::TypeBuilder<ShotDirection>& t);

  private:
    grit::Image* mark(int side) const;
    grit::Vec3 viewForward() const;

    HudPlayerLink link_;
    std::array<float, 4> timers_{};
    std::array<float, 4> alpha_{1, 1, 1, 1};  // the marks' own alphas
    double lastHit_ = -1;
};

}  // namespace game
