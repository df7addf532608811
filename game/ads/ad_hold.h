#pragma once
// The hold a full-screen ad puts on the game's time scale while it is on screen. It is lifted
// when the ad reports its close, or, should that report never come, once the ad has been up for
// its auto-close time plus a margin (with a warning): an ad never stops play for good.
#include <string>

namespace grit {
class Engine;
}

namespace game {

class AdHold {
  public:
    /// Seconds past the ad's own auto-close time after which the hold is lifted regardless.
    static constexpr double kMargin = 2;

    /// Holds time until `end`, or until `autoCloseSeconds + kMargin` real seconds have passed.
    void begin(grit::Engine& engine, double autoCloseSeconds);
    void end(grit::Engine& engine);
    /// Counts real time; `what` names the ad in the warning.
    void tick(grit::Engine& engine, double unscaledDt, const std::string& what);
    bool active() const { return active_; }

  private:
    bool active_ = false;
    double left_ = 0;
};

}  // namespace game
