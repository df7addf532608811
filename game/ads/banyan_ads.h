#pragma once
// The game's wrappers of the primary ad network: one class per kind of ad, each owning the one
// current ad object of the network, loading it again after use and reporting back to the ad
// scheduler. Identifiers come from the ads settings. Without an ad network (ads off) every
// operation does nothing and nothing is ever loaded.
//
// Names follow the scheduler's designers where C++ allows: a leading underscore plus capital is
// reserved, so their "_BannerID" is BannerID_ here.
#include <functional>
#include <string>
#include <vector>

#include "engine/services/ad_network.h"
#include "game/ads/ad_hold.h"

namespace grit {
class Engine;
}

namespace game::ADs {

/// Base of the banner and interstitial wrappers.
class BanyanAds {
  public:
    class BannerAd;
    class InterstitialAD;
    class RewardVideoAD;

    /// Binds the wrapper to an engine; until then every operation does nothing.
    void attach(grit::Engine& engine) { engine_ = &engine; }

    /// Stops game time (the hold of an open ad); ResumeGame lifts it.
    void PauseGame();
    void ResumeGame();

  protected:
    grit::ads::AdNetwork* network() const;
    grit::Engine* engine_ = nullptr;
};

class BanyanAds::BannerAd : public BanyanAds {
  public:
    /// Whether creating the banner also requests and shows it.
    bool ShowBanner_ = true;
    /// The network's application identifier (kept for the network; not read here).
    std::string AppID;
    std::string BannerID_;
    grit::ads::AdPosition AdPosition_ = grit::ads::AdPosition::Top;

    /// Requests and shows the banner (when ShowBanner_), then initialises the network.
    void CreateAndShowBanner();
    void HideBanner();
    void ShowBanner();

    /// The banner is on screen.
    bool visible() const { return banner_.onScreen(); }

  private:
    void RequestBanner();
    grit::ads::Ad banner_;
};

class BanyanAds::InterstitialAD : public BanyanAds {
  public:
    std::string InterstitialID_;

    /// Replaces the current interstitial with a new one and loads it.
    void CreateAndLoadAd();
    /// The network's opening event: game time stops.
    void HandleOnAdOpened();
    /// The network's closed event: spacing starts, the next interstitial loads, time goes on.
    void HandleOnAdClosed();
    bool IsInterstitialReady() const { return ad_.isLoaded(); }
    /// Shows the loaded interstitial, or logs "Ad is not loaded" and loads one.
    void ShowInterstitialAd();

    /// Real time for the hold's safety limit.
    void tick(double unscaledDt);
    bool holdingTime() const { return hold_.active(); }

  private:
    grit::ads::Ad ad_;
    AdHold hold_;
};

class BanyanAds::RewardVideoAD {
  public:
    std::string VideoAdID_;

    void attach(grit::Engine& engine) { engine_ = &engine; }

    /// Replaces the current video with a new one and loads it. A video on screen is kept until
    /// it closes, so its close still arrives.
    void CreateAndLoadVideoAd();
    /// The network's earned-reward event: the next video loads, then the waiting callbacks
    /// run with true, once each.
    void HandleUserEarnedReward(const grit::ads::AdReward& reward);
    /// The network's closed event: callbacks still waiting are dropped uncalled (the video was
    /// closed before its end), time goes on, the next video loads.
    void HandleRewardedAdClosed();
    void HandleRewardedAdOpened();
    bool IsAdLoaded() const { return ad_.isLoaded(); }
    /// Shows the loaded video, or loads one (silently).
    void ShowRewardVideoAD();

    /// Adds a callback for the reward of the video on screen (or the next one shown). It is
    /// called at most once: with true when the reward is earned; it is dropped when the video
    /// closes without one.
    void AddVideoDone(std::function<void(bool)> callback);
    size_t waitingCallbacks() const { return videoDone_.size(); }

    void tick(double unscaledDt);
    bool holdingTime() const { return hold_.active(); }

  private:
    grit::ads::AdNetwork* network() const;
    grit::Engine* engine_ = nullptr;
    grit::ads::Ad ad_;
    grit::ads::Ad onScreen_;
    std::vector<std::function<void(bool)>> videoDone_;
    AdHold hold_;
};

}  // namespace game::ADs
