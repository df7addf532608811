/*
 * Turns the weapon's current spread into a gap for four ticks and fades them as a group. Each late
 * frame resolves the player, decides whether the crosshair is wanted, eases the gap, places the
 * ticks and then moves the opacity.
 */
#include "game/hud/crosshair.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/hud/game_manager_and_ui.h"
#include "game/player/third_person_controller.h"

namespace game {

// The scope test comes last; a null player ends the chain at the first term.
bool crosshairWanted(const ThirdPersonController* p) {
    return p && !p->IsDead && !p->IsDriving && p->IsArmed && p->WeaponInUse.get() && !scopeUp(p);
}

void Crosshair::onFirstFrame() {
    group_ = object().getComponent<grit::CanvasGroup>();
    // The opacity lives in a group so the ticks and anything else below fade together.
    if (!group_) group_ = &object().addComponent<grit::CanvasGroup>();
    group_->alpha = 0;
    // The crosshair is display only, so it must not catch pointer or touch input meant for
    // controls beneath it.
    group_->blocksRaycasts = false;
    std::string missing;
    for (auto [name, tick] : {std::pair{"Top", &Top}, std::pair{"Bottom", &Bottom},
                              std::pair{"Left", &Left}, std::pair{"Right", &Right}})
        if (!tick->get()) missing += missing.empty() ? name : std::string(", ") + name;
    if (!missing.empty())
        grit::log::warning("Crosshair on '" + object().name() + "': no tick " + missing +
                           "; the others still move");
    gap_ = gapForSpread(0);
    place(gap_);
}

// With the default fields the range is 88, so a spread of 1 gives 12 + 88 * (1 - exp(-30 / 88)),
// about 37.4.
float Crosshair::gapForSpread(float spread) const {
    const float range = MaxGap - RestGap;
    // Written as negated comparisons so that NaN also yields RestGap; a zero range would otherwise
    // be divided by below.
    if (!(range > 0) || !(spread > 0)) return RestGap;
    // Linear near zero, saturating at MaxGap: a long burst keeps the ticks on screen.
    return RestGap + range * (1 - std::exp(-spread * GapPerSpread / range));
}

void Crosshair::onLateFrame() {
    const auto& time = engine().time();
    ThirdPersonController* player = link_.resolve(*this, Player, "Crosshair");
    shown_ = crosshairWanted(player);

    // When hidden the target is the gap for zero spread, so the ticks close while they fade out.
    const Weapon* weapon = shown_ ? player->WeaponInUse.get() : nullptr;
    const float target = gapForSpread(weapon ? weapon->ShotErrorProbability : 0);
    if (target >= gap_)
        gap_ = target;
    else
        gap_ += (target - gap_) * std::clamp(CloseRate * time.deltaTime, 0.0f, 1.0f);
    place(gap_);

    if (grit::CanvasGroup* g = group_.get()) {
        // Unscaled time lets the fade finish while the game is paused; at 8 per second it takes
        // 0.125 s.
        const float step = FadeSpeed * static_cast<float>(time.unscaledDeltaTime);
        g->alpha = std::clamp(g->alpha + (shown_ ? step : -step), 0.0f, 1.0f);
    }
}

float Crosshair::opacity() const {
    const grit::CanvasGroup* g = group_.get();
    return g ? g->alpha : 0;
}

void Crosshair::place(float gap) {
    if (auto* t = Top.get()) t->anchoredPosition = {0, gap};
    if (auto* t = Bottom.get()) t->anchoredPosition = {0, -gap};
    if (auto* t = Left.get()) t->anchoredPosition = {-gap, 0};
    if (auto* t = Right.get()) t->anchoredPosition = {gap, 0};
}

void Crosshair::reflect(grit::TypeBuilder<Crosshair>& t) {
    t.field("Player", &Crosshair::Player)
        .field("Top", &Crosshair::Top)
        .field("Bottom", &Crosshair::Bottom)
        .field("Left", &Crosshair::Left)
        .field("Right", &Crosshair::Right)
        .field("RestGap", &Crosshair::RestGap)
        .field("GapPerSpread", &Crosshair::GapPerSpread)
        .field("MaxGap", &Crosshair::MaxGap)
        .field("CloseRate", &Crosshair::CloseRate)
        .field("FadeSpeed", &Crosshair::FadeSpeed);
}

}  // namespace game
