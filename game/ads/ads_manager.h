#pragma once
// The one place the game asks for advertisements. It lives for the whole run, owns the three
// wrappers of the primary network (banner, interstitial, rewarded video), loads them at start
// and decides when an ad may show: an interstitial only when none closed in the last five
// seconds, a level-completion ad that prefers the rewarded video, and a rewarded video with a
// completion callback.
#include <functional>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "game/ads/banyan_ads.h"

namespace game {

class AdsManager : public grit::Component {
  public:
    /// The live scheduler (a leading underscore plus capital is reserved in C++, hence the name).
    static inline grit::Ref<AdsManager> INSTANCE;
    /// Seconds after an interstitial's close during which no other interstitial shows.
    static constexpr double kInterstitialSpacing = 5;

    /// True from an interstitial's close until the spacing has passed. It is the manager's own:
    /// there is one live manager, and a new one (a new run) starts ready.
    bool v_AdDisplay = false;
    /// The manager's object has been marked to survive scene loads.
    bool isLoaded = false;

    ADs::BanyanAds::BannerAd BannerAd_;
    ADs::BanyanAds::InterstitialAD InterstitialAd_;
    ADs::BanyanAds::RewardVideoAD RewardAd_;

    void onCreated() override;
    void onFirstFrame() override;
    void onFrame() override;

    void SHOW_INTERSTITIAL_AD();
    void LEVEL_COMPLETION_AD();
    /// Shows the rewarded video when loaded; `rewardCallback` then runs once, with true, when
    /// the reward is earned (never when the video is closed early or was not loaded).
    void SHOW_REWARD_VIDEO_AD(std::function<void(bool)> rewardCallback);
    void TimerReset();
    void TimerComplete();
    void LoadBannerAd();
    void ShowBannerAd();
    void HideBannerAd();

    /// The live manager's wrappers are attached to an ad network (ads are on).
    bool adsOn() const;

    static void reflect(grit::TypeBuilder<AdsManager>& t) {
        t.method("SHOW_INTERSTITIAL_AD", &AdsManager::SHOW_INTERSTITIAL_AD)
            .method("LEVEL_COMPLETION_AD", &AdsManager::LEVEL_COMPLETION_AD)
            .method("TimerReset", &AdsManager::TimerReset)
            .method("TimerComplete", &AdsManager::TimerComplete)
            .method("LoadBannerAd", &AdsManager::LoadBannerAd)
            .method("ShowBannerAd", &AdsManager::ShowBannerAd)
            .method("HideBannerAd", &AdsManager::HideBannerAd);
    }
};

}  // namespace game
