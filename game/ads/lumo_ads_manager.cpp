/*
 * Keeps one callback and answers it with the outcome that the mediation relay reports as text
 * events. onCreated claims INSTANCE and fills in identifiers, onFirstFrame starts the relay and
 * listens, and onDestroyed stops listening.
 */
#include "game/ads/lumo_ads_manager.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "game/ads/ads_settings.h"

namespace game {

void LumoAdsManager::onCreated() {
    if (LumoAdsManager* existing = INSTANCE.get(); existing && existing != this) {
        engine().destroy(object());
        return;
    }
    INSTANCE = this;
    const AdsSettings& settings = AdsSettings::of(engine());
    // Identifiers already set on the component win over the settings, while test mode is on if
    // either side asks for it.
    if (gameId.empty()) gameId = settings.mediationGameId;
    if (placementId.empty()) placementId = settings.placementId;
    testMode = testMode || settings.testMode;
}

void LumoAdsManager::onFirstFrame() {
    if (!m_isLoaded) {
        object().keepAcrossLoads();
        m_isLoaded = true;
    }
    auto* relay = engine().system<grit::ads::MediationRelay>();
    if (!relay || listener_) return;
    relay->initialize(gameId, testMode);
    listener_ = relay->listen([self = grit::Ref<LumoAdsManager>(this)](const std::string& ev) {
        if (LumoAdsManager* live = self.get()) live->onRelayEventReceived(ev);
    });
}

void LumoAdsManager::onDestroyed() {
    if (auto* relay = engine().system<grit::ads::MediationRelay>(); relay && listener_)
        relay->unlisten(listener_);
    listener_ = 0;
}

void LumoAdsManager::ShowRewardAd(std::function<void(bool)> OnComplete) {
    // A callback still waiting is replaced without being called.
    m_CallBack = std::move(OnComplete);
}

void LumoAdsManager::onRelayEventReceived(const std::string& ev) {
    grit::log::info(ev);
    // Markers are matched anywhere in the text. "LOADREWARDEDFAILED" does not contain
    // "LOADEDREWARDED", so a failed load gets past the middle test to its own branch.
    if (ev.find("REWARDAPPROVEDINFO") != std::string::npos) {
        callBack(true);
        grit::log::info("Video Completed");
    } else if (ev.find("LOADEDREWARDED") != std::string::npos) {
        grit::log::info("video loaded");
    } else if (ev.find("LOADREWARDEDFAILED") != std::string::npos) {
        callBack(false);
        grit::log::info("rEWARD ad failed to get reward");
    }
    // "HIDDENREWARDED" and every other event: nothing more.
}

void LumoAdsManager::OnAdRewarded(bool _rewardStatus) {
    callBack(_rewardStatus);
}

void LumoAdsManager::callBack(bool status) {
    // Once: a later event must not reach a callback whose owner may be gone.
    std::function<void(bool)> fn = std::move(m_CallBack);
    // A moved-from std::function has no specified content, so it is emptied explicitly. Doing so
    // before the call lets the callback store a new one through ShowRewardAd without losing it.
    m_CallBack = nullptr;
    if (fn) fn(status);
}

}  // namespace game
