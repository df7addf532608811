/*
 * Passes component events on to the live AdsManager, looked up anew at each call because it may be
 * gone.
 */
#include "game/ads/ad_triggers.h"

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "game/ads/ads_manager.h"

namespace game {

void ADS_Enables::onEnabled() {
    if (AdsManager* ads = AdsManager::INSTANCE.get()) ads->LEVEL_COMPLETION_AD();
}

void HideBanner::onEnabled() {
    // The delayed call names Hide by the string given in reflect, so the two must stay the same.
    if (object().name() == "Home")
        callLater("Hide", kHomeDelay);
    else
        Hide();
}

void HideBanner::Hide() {
    if (AdsManager* ads = AdsManager::INSTANCE.get()) ads->HideBannerAd();
}

void ShowBanner::onEnabled() {
    if (AdsManager* ads = AdsManager::INSTANCE.get()) ads->ShowBannerAd();
}

void ShowInterstitial::onFirstFrame() {
    if (listening_) return;
    if (auto* button = object().getComponent<grit::Button>()) {
        // The button may outlive this component, so its listener goes through a Ref and checks it
        // at each press.
        button->addListener([self = grit::Ref<ShowInterstitial>(this)] {
            if (ShowInterstitial* live = self.get()) live->OnClick();
        });
        listening_ = true;
    }
}

void ShowInterstitial::OnClick() {
    if (AdsManager* ads = AdsManager::INSTANCE.get()) ads->SHOW_INTERSTITIAL_AD();
}

}  // namespace game
