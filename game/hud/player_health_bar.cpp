/*
 * Each late frame this looks up the player, turns its health into a share of the bar and moves the
 * drawn fill part of the way there. A drop in that share restarts a countdown, and what is left of
 * it sets the flash image's alpha. Losing the player hides the bar through the canvas group and
 * drops the sync, so the next player found starts at its own health without a new flash.
 */
#include "game/hud/player_health_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/player/third_person_controller.h"

namespace game {

void PlayerHealthBar::onFirstFrame() {
    group_ = object().getComponent<grit::CanvasGroup>();
    if (!group_) group_ = &object().addComponent<grit::CanvasGroup>();
    group_->blocksRaycasts = false;
    group_->alpha = 0;
    if (!Fill)
        grit::log::warning("PlayerHealthBar on '" + object().name() +
                           "': no Fill image; the bar shows nothing");
    // The alpha is kept before it is zeroed because show() multiplies it by flashStrength(); read
    // afterwards it would be 0 and the flash would never be seen.
    if (grit::Image* f = Flash.get()) {
        flashAlpha_ = f->color.a;
        f->color.a = 0;
    }
}

float PlayerHealthBar::healthShare(const ThirdPersonController& player) {
    float max = MaxHealth;
    // Written as !(max > 0) so that NaN is caught too, which max <= 0 would let through.
    if (!(max > 0) || !std::isfinite(max)) {
        if (!warnedMax_) {
            warnedMax_ = true;
            grit::log::warning("PlayerHealthBar on '" + object().name() +
                               "': MaxHealth must be above 0; using 100");
        }
        max = 100;
    }
    // A NaN would pass through std::clamp and then stay in fill_ through the easing, so health
    // that isn't finite counts as 0.
    if (player.IsDead || !std::isfinite(player.Health)) return 0;
    return std::clamp(player.Health / max, 0.0f, 1.0f);
}

void PlayerHealthBar::onLateFrame() {
    const ThirdPersonController* player = link_.resolve(*this, Player, "PlayerHealthBar");
    hasPlayer_ = player != nullptr;
    if (grit::CanvasGroup* g = group_.get()) g->alpha = hasPlayer_ ? 1.0f : 0.0f;
    if (!player) {
        synced_ = false;
        return;
    }
    const float dt = engine().time().deltaTime;
    const float previous = target_;
    target_ = healthShare(*player);
    if (!synced_) {
        // The bar starts at the health it finds, not animating up from its template value.
        synced_ = true;
        fill_ = target_;
    } else if (target_ < previous) {
        // The flash covers what was on screen before the loss, so the lost part lights up.
        if (grit::Image* f = Flash.get())
            f->fillAmount = flashTimer_ > 0 ? std::max(f->fillAmount, fill_) : fill_;
        flashTimer_ = FlashSeconds;
    }
    // The step is a share of the remaining gap: at FillRate 10 and dt 0.02 it is a fifth, so a
    // fill of 1 heading for 0.5 goes to 0.9. The clamp keeps a long frame from overshooting.
    fill_ += (target_ - fill_) * std::clamp(FillRate * dt, 0.0f, 1.0f);
    flashTimer_ = std::max(0.0f, flashTimer_ - dt);
    show();
}

float PlayerHealthBar::flashStrength() const {
    return FlashSeconds > 0 ? std::clamp(flashTimer_ / FlashSeconds, 0.0f, 1.0f) : 0.0f;
}

void PlayerHealthBar::show() {
    if (grit::Image* f = Fill.get()) f->fillAmount = fill_;
    if (grit::Image* f = Flash.get()) f->color.a = flashAlpha_ * flashStrength();
}

void PlayerHealthBar::reflect(grit::TypeBuilder<PlayerHealthBar>& t) {
    t.field("Player", &PlayerHealthBar::Player)
        .field("Fill", &PlayerHealthBar::Fill)
        .field("Flash", &PlayerHealthBar::Flash)
        .field("MaxHealth", &PlayerHealthBar::MaxHealth)
        .field("FillRate", &PlayerHealthBar::FillRate)
        .field("FlashSeconds", &PlayerHealthBar::FlashSeconds);
}

}  // namespace game
