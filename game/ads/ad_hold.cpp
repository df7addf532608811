/*
 * Counts down real seconds while an ad holds the time scale: begin sets the limit, tick spends it,
 * and both a reported close and an expired limit finish through end.
 */
#include "game/ads/ad_hold.h"

#include <cstdio>

#include "engine/core/log.h"
#include "game/common/time_scale.h"

namespace game {

void AdHold::begin(grit::Engine& engine, double autoCloseSeconds) {
    active_ = true;
    left_ = autoCloseSeconds + kMargin;
    TimeScale::of(engine).setHold(TimeHold::Ad, true);
}

void AdHold::end(grit::Engine& engine) {
    // A close reported after the limit has already lifted the hold changes nothing.
    if (!active_) return;
    active_ = false;
    TimeScale::of(engine).setHold(TimeHold::Ad, false);
}

void AdHold::tick(grit::Engine& engine, double unscaledDt, const std::string& what) {
    if (!active_) return;
    left_ -= unscaledDt;
    if (left_ > 0) return;
    end(engine);
    grit::log::warning("The " + what +
                       " never reported its close; the game goes on without waiting for it");
}

}  // namespace game
