#include "game/ads/banyan_ads.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/ads/ads_manager.h"
#include "game/common/time_scale.h"

namespace game::ADs {

namespace {

grit::ads::AdNetwork* networkOf(grit::Engine* engine) {
    return engine ? engine->system<grit::ads::AdNetwork>() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- BanyanAds

grit::ads::AdNetwork* BanyanAds::network() const {
    return networkOf(engine_);
}

void BanyanAds::PauseGame() {
    if (engine_) TimeScale::of(*engine_).setHold(TimeHold::Ad, true);
}

void BanyanAds::ResumeGame() {
    if (engine_) TimeScale::of(*engine_).setHold(TimeHold::Ad, false);
}

// ---------------------------------------------------------------- BannerAd

void BanyanAds::BannerAd::CreateAndShowBanner() {
    grit::ads::AdNetwork* net = network();
    if (!net) return;
    if (ShowBanner_) RequestBanner();
    static const std::function<void()> kInitialised = [] {};
    net->initialize(kInitialised);
}

void BanyanAds::BannerAd::RequestBanner() {
    grit::ads::AdNetwork* net = network();
    if (!net) return;
    // The old view goes first: a banner replaced without it would stay up with nothing left
    // that could hide it.
    banner_.destroy();
    banner_ = net->createBanner(BannerID_, grit::ads::AdSize::standardBanner(), AdPosition_);
    banner_.load();
    banner_.show();
}

void BanyanAds::BannerAd::HideBanner() {
    banner_.hide();
}

void BanyanAds::BannerAd::ShowBanner() {
    banner_.show();
}

// ---------------------------------------------------------------- InterstitialAD

void BanyanAds::InterstitialAD::CreateAndLoadAd() {
    grit::ads::AdNetwork* net = network();
    if (!net || ad_.onScreen()) return;  // one on screen reloads when it closes
    // The old interstitial goes before its successor is made.
    ad_.destroy();
    ad_ = net->createInterstitial(InterstitialID_);
    ad_.load();
    grit::ads::AdListeners l;
    l.closed = [this] { HandleOnAdClosed(); };
    l.opening = [this] { HandleOnAdOpened(); };
    ad_.setListeners(std::move(l));
}

void BanyanAds::InterstitialAD::HandleOnAdOpened() {
    if (grit::ads::AdNetwork* net = network())
        hold_.begin(*engine_, net->autoCloseSeconds(grit::ads::AdKind::Interstitial));
}

void BanyanAds::InterstitialAD::HandleOnAdClosed() {
    if (AdsManager* manager = AdsManager::INSTANCE.get()) {
        manager->v_AdDisplay = true;
        manager->TimerReset();
    }
    CreateAndLoadAd();
    if (engine_) hold_.end(*engine_);
}

void BanyanAds::InterstitialAD::ShowInterstitialAd() {
    if (ad_.isLoaded()) {
        ad_.show();
        return;
    }
    grit::log::info("Ad is not loaded");
    CreateAndLoadAd();
}

void BanyanAds::InterstitialAD::tick(double unscaledDt) {
    if (engine_) hold_.tick(*engine_, unscaledDt, "interstitial");
}

// ---------------------------------------------------------------- RewardVideoAD

grit::ads::AdNetwork* BanyanAds::RewardVideoAD::network() const {
    return networkOf(engine_);
}

void BanyanAds::RewardVideoAD::CreateAndLoadVideoAd() {
    grit::ads::AdNetwork* net = network();
    if (!net) return;
    // The old video goes before its successor is made; one still on screen waits for its close.
    if (ad_.onScreen())
        onScreen_ = std::move(ad_);
    else
        ad_.destroy();
    ad_ = net->createRewarded(VideoAdID_);
    grit::ads::AdListeners l;
    l.earnedReward = [this](const grit::ads::AdReward& r) { HandleUserEarnedReward(r); };
    l.closed = [this] { HandleRewardedAdClosed(); };
    l.opening = [this] { HandleRewardedAdOpened(); };
    ad_.setListeners(std::move(l));
    ad_.load();
}

void BanyanAds::RewardVideoAD::HandleUserEarnedReward(const grit::ads::AdReward&) {
    CreateAndLoadVideoAd();
    // Taken out first: each callback runs once, and one that shows another video adds its
    // callback to a fresh list.
    std::vector<std::function<void(bool)>> done = std::move(videoDone_);
    videoDone_.clear();
    for (auto& fn : done)
        if (fn) fn(true);
}

void BanyanAds::RewardVideoAD::HandleRewardedAdClosed() {
    videoDone_.clear();  // closed before its end: nobody is paid later by a stale callback
    onScreen_.destroy();
    if (engine_) hold_.end(*engine_);
    CreateAndLoadVideoAd();
}

void BanyanAds::RewardVideoAD::HandleRewardedAdOpened() {
    if (grit::ads::AdNetwork* net = network())
        hold_.begin(*engine_, net->autoCloseSeconds(grit::ads::AdKind::Rewarded));
}

void BanyanAds::RewardVideoAD::ShowRewardVideoAD() {
    if (ad_.isLoaded())
        ad_.show();
    else
        CreateAndLoadVideoAd();
}

void BanyanAds::RewardVideoAD::AddVideoDone(std::function<void(bool)> callback) {
    if (callback) videoDone_.push_back(std::move(callback));
}

void BanyanAds::RewardVideoAD::tick(double unscaledDt) {
    if (engine_) hold_.tick(*engine_, unscaledDt, "rewarded video");
}

}  // namespace game::ADs
