/*
 * Sets up the ad wrappers and turns the game's requests into shows. onCreated claims INSTANCE and
 * hands the settings to the wrappers before onFirstFrame loads them; onFrame then feeds both holds
 * real time. The spacing flag v_AdDisplay is shared with InterstitialAD, whose close handler sets
 * it and calls TimerReset; TimerComplete clears it.
 */
#include "game/ads/ads_manager.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/ads/ads_settings.h"

namespace game {

void AdsManager::onCreated() {
    // A second manager, such as one from a reloaded scene, removes its own object and returns
    // before attaching, so its wrappers have no engine and do nothing.
    if (AdsManager* existing = INSTANCE.get(); existing && existing != this) {
        engine().destroy(object());
        return;
    }
    INSTANCE = this;
    const AdsSettings& settings = AdsSettings::of(engine());
    BannerAd_.attach(engine());
    BannerAd_.AppID = settings.appId;
    BannerAd_.BannerID_ = settings.bannerUnitId;
    BannerAd_.AdPosition_ = settings.bannerPosition;
    InterstitialAd_.attach(engine());
    InterstitialAd_.InterstitialID_ = settings.interstitialUnitId;
    RewardAd_.attach(engine());
    RewardAd_.VideoAdID_ = settings.rewardedUnitId;
}

void AdsManager::onFirstFrame() {
    if (!isLoaded) {
        object().keepAcrossLoads();
        isLoaded = true;
    }
    // Only a log line: the loads below still run, and each returns at once without a network.
    if (!adsOn()) grit::log::info("Ads are off");
    RewardAd_.CreateAndLoadVideoAd();
    InterstitialAd_.CreateAndLoadAd();
    BannerAd_.CreateAndShowBanner();
}

void AdsManager::onFrame() {
    // Frames go on while an ad holds the time scale at 0; the holds' safety limit counts real
    // time.
    const double dt = engine().time().unscaledDeltaTime;
    InterstitialAd_.tick(dt);
    RewardAd_.tick(dt);
}

bool AdsManager::adsOn() const {
    return engine().system<grit::ads::AdNetwork>() != nullptr;
}

void AdsManager::SHOW_INTERSTITIAL_AD() {
    // Goes through INSTANCE, so a call bound to a duplicate still reaches the manager whose
    // wrappers are attached.
    AdsManager* live = INSTANCE.get();
    if (!live) return;
    if (!live->v_AdDisplay && live->InterstitialAd_.IsInterstitialReady())
        live->InterstitialAd_.ShowInterstitialAd();
}

void AdsManager::LEVEL_COMPLETION_AD() {
    AdsManager* live = INSTANCE.get();
    if (!live) return;
    if (live->RewardAd_.IsAdLoaded())
        live->RewardAd_.ShowRewardVideoAD();
    else if (live->InterstitialAd_.IsInterstitialReady())
        live->InterstitialAd_.ShowInterstitialAd();
}

void AdsManager::SHOW_REWARD_VIDEO_AD(std::function<void(bool)> rewardCallback) {
    AdsManager* live = INSTANCE.get();
    if (!live || !live->RewardAd_.IsAdLoaded()) return;
    live->RewardAd_.ShowRewardVideoAD();
    live->RewardAd_.AddVideoDone(std::move(rewardCallback));
}

void AdsManager::TimerReset() {
    callLater("TimerComplete", kInterstitialSpacing);
}

void AdsManager::TimerComplete() {
    v_AdDisplay = false;
}

void AdsManager::LoadBannerAd() {
    BannerAd_.CreateAndShowBanner();
}

void AdsManager::ShowBannerAd() {
    BannerAd_.ShowBanner();
}

void AdsManager::HideBannerAd() {
    BannerAd_.HideBanner();
}

}  // namespace game
