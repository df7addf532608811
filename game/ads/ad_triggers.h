#pragma once
// Small components that put ads on screen when a panel is switched on or a button is pressed.
// Each asks the live ad scheduler and does nothing without one.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

/// Each time its object is switched on (a level-complete or fail panel): the level-completion
/// ad, the rewarded video when loaded, else the interstitial.
class ADS_Enables : public grit::Component {
  public:
    void onEnabled() override;
    static void reflect(grit::TypeBuilder<ADS_Enables>&) {}
};

/// Each time its object is switched on: hides the banner, at once, or half a second later for
/// an object named "Home".
class HideBanner : public grit::Component {
  public:
    static constexpr double kHomeDelay = 0.5;
    void onEnabled() override;
    void Hide();
    static void reflect(grit::TypeBuilder<HideBanner>& t) { t.method("Hide", &HideBanner::Hide); }
};

/// Each time its object is switched on: shows the banner made at start.
class ShowBanner : public grit::Component {
  public:
    void onEnabled() override;
    static void reflect(grit::TypeBuilder<ShowBanner>&) {}
};

/// Beside a button: each press asks for an interstitial (shown unless one closed in the last
/// five seconds). `OnClick` may also be bound to another button by name.
class ShowInterstitial : public grit::Component {
  public:
    void onFirstFrame() override;
    void OnClick();
    static void reflect(grit::TypeBuilder<ShowInterstitial>& t) {
        t.method("OnClick", &ShowInterstitial::OnClick);
    }

  private:
    bool listening_ = false;
};

}  // namespace game
