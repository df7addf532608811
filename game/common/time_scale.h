#pragma once
// The game's one writer of the engine's time scale. Two things slow time down and must not undo
// each other: slow motion (a factor in [0, 1] that the camera rig lowers and lets recover) and
// holds (the pause panel, an open interstitial) that stop time until released. The engine's
// time scale is always  slow-motion factor × (0 while any hold is set, else 1).
// So slow motion recovering never lifts a pause, and a resume never ends slow motion early.
#include <cstdint>

namespace grit {
class Engine;
}

namespace game {

enum class TimeHold : uint8_t { Pause = 0, Ad = 1 };

class TimeScale {
  public:
    /// The engine's arbiter, made on first use (it lives as long as the engine).
    static TimeScale& of(grit::Engine& engine);

    explicit TimeScale(grit::Engine& engine) : engine_(engine) {}

    /// Sets or releases one hold; time stops while any hold is set.
    void setHold(TimeHold hold, bool on);
    bool held(TimeHold hold) const { return (holds_ >> static_cast<int>(hold)) & 1u; }
    bool anyHold() const { return holds_ != 0; }

    /// The slow-motion factor, clamped to [0, 1].
    void setSlowMotion(float factor);
    float slowMotion() const { return slow_; }
    /// Raises the slow-motion factor by `amount` towards 1; holds are untouched.
    void recover(float amount);

    /// Back to normal speed: no holds, factor 1 (restart and menu buttons).
    void reset();

    float effective() const { return anyHold() ? 0.0f : slow_; }

  private:
    void apply();
    grit::Engine& engine_;
    float slow_ = 1;
    uint32_t holds_ = 0;
};

}  // namespace game
