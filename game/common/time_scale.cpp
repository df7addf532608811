/*
 * Every change to a hold or to the slow-motion factor ends in apply(), which pushes the combined
 * value to the engine.
 */
#include "game/common/time_scale.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/engine.h"

namespace game {

TimeScale& TimeScale::of(grit::Engine& engine) {
    if (TimeScale* t = engine.service<TimeScale>()) return *t;
    return engine.provide<TimeScale>(std::make_shared<TimeScale>(engine));
}

void TimeScale::setHold(TimeHold hold, bool on) {
    // Each hold has its own bit, Pause 1 and Ad 2: releasing Pause from 3 leaves 2, so time stays
    // stopped.
    const uint32_t bit = 1u << static_cast<int>(hold);
    holds_ = on ? (holds_ | bit) : (holds_ & ~bit);
    apply();
}

void TimeScale::setSlowMotion(float factor) {
    // A NaN or infinite factor becomes full speed; clamping alone would let NaN through.
    slow_ = std::isfinite(factor) ? std::clamp(factor, 0.0f, 1.0f) : 1.0f;
    apply();
}

void TimeScale::recover(float amount) {
    // Written as a negation so that a NaN amount is refused along with zero and negative ones.
    if (slow_ >= 1 || !(amount > 0)) return;
    setSlowMotion(slow_ + amount);
}

void TimeScale::reset() {
    holds_ = 0;
    slow_ = 1;
    apply();
}

void TimeScale::apply() {
    engine_.setTimeScale(effective());
}

}  // namespace game
