/*
 * Each late frame runs down the four marks' timers, then compares the damage receiver's last hit
 * time with the one already handled. A newer hit is sorted into a side of the view, and that
 * side's timer starts again in full. The marks' alphas are written from the timers, so more than
 * one can glow at once, and they go on fading while no player is found.
 */
#include "game/hud/shot_direction.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "game/combat/player_damage_receiver.h"
#include "game/player/camera/cam_pivot_controller.h"
#include "game/player/third_person_controller.h"

namespace game {

using grit::Vec3;

void ShotDirection::onFirstFrame() {
    for (int s = 0; s < 4; ++s)
        if (grit::Image* m = mark(s)) {
            // Each mark's own alpha is read before it is zeroed, as the full brightness that
            // strength() later scales.
            alpha_[static_cast<size_t>(s)] = m->color.a;
            m->color.a = 0;
        }
}

grit::Image* ShotDirection::mark(int side) const {
    switch (side) {
        case Ahead:
            return AheadMark.get();
        case Right:
            return RightMark.get();
        case Behind:
            return BehindMark.get();
        default:
            return LeftMark.get();
    }
}

// Works on the ground plane, leaving height out, and only compares sizes, so neither vector needs
// unit length. With forward (0, 0, 1) a point at (3, 0, 1) gives f = 1 and r = 3, which is Right.
// An exact diagonal goes to Ahead or Behind.
ShotDirection::Side ShotDirection::sideOf(Vec3 viewForward, Vec3 fromViewer) {
    const float f = viewForward.x * fromViewer.x + viewForward.z * fromViewer.z;
    // The view's right in a left-handed frame: forward turned a quarter clockwise from above.
    const float r = viewForward.z * fromViewer.x - viewForward.x * fromViewer.z;
    if (std::abs(f) >= std::abs(r)) return f >= 0 ? Ahead : Behind;
    return r >= 0 ? Right : Left;
}

Vec3 ShotDirection::viewForward() const {
    // The camera comes first because the marks sit around the view, which can face another way
    // than the player.
    if (const CamPivotController* rig = engine().findFirst<CamPivotController>())
        if (const grit::render::Camera* cam = rig->mCamera.get()) return cam->object().forward();
    const ThirdPersonController* p = Player.get();
    return p ? p->object().forward() : Vec3::forward();
}

void ShotDirection::onLateFrame() {
    const ThirdPersonController* player = link_.resolve(*this, Player, "ShotDirection");
    const float dt = engine().time().deltaTime;
    for (float& t : timers_)
        t = std::max(0.0f, t - dt);
    if (player)
        if (const auto* r = player->object().getComponent<PlayerDamageReceiver>();
            r && r->lastHitTime() > lastHit_) {
            // Remembering the time lets a hit light its mark once; otherwise the timer would be
            // refilled every frame and never fade.
            lastHit_ = r->lastHitTime();
            const Side s = sideOf(viewForward(), r->lastShotFrom() - player->object().position());
            timers_[static_cast<size_t>(s)] = ShowSeconds;
        }
    for (int s = 0; s < 4; ++s)
        if (grit::Image* m = mark(s))
            m->color.a = alpha_[static_cast<size_t>(s)] * strength(static_cast<Side>(s));
}

float ShotDirection::strength(Side s) const {
    return ShowSeconds > 0 ? std::clamp(timers_[static_cast<size_t>(s)] / ShowSeconds, 0.0f, 1.0f)
                           : 0.0f;
}

void ShotDirection::reflect(grit::TypeBuilder<ShotDirection>& t) {
    t.field("Player", &ShotDirection::Player)
        .field("AheadMark", &ShotDirection::AheadMark)
        .field("RightMark", &ShotDirection::RightMark)
        .field("BehindMark", &ShotDirection::BehindMark)
        .field("LeftMark", &ShotDirection::LeftMark)
        .field("ShowSeconds", &ShotDirection::ShowSeconds);
}

}  // namespace game
