#pragma once
// The adapter for the ad-mediation service: a persistent component that hears the service's
// event names and turns the rewarded ones into the reward callback. Its show operations are
// empty: the mediated networks draw nothing of their own in this game.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/reflection.h"
#include "engine/services/mediation_relay.h"

namespace game {

class LumoAdsManager : public grit::Component {
  public:
    static inline grit::Ref<LumoAdsManager> INSTANCE;

    /// The mediation service's game identifier and placement; empty ones are taken from the ads
    /// settings when the adapter is created.
    std::string gameId;
    std::string placementId;
    bool testMode = false;
    /// The adapter's object has been marked to survive scene loads.
    bool m_isLoaded = false;

    void onCreated() override;
    void onFirstFrame() override;
    void onDestroyed() override;

    void ShowBanner() {}
    void HideBanner() {}
    void ShowInterstitialAd() {}
    void RelayLoad() {}
    /// Shows nothing; `OnComplete` becomes the reward callback, called once by the next
    /// reward event (true) or failed load (false).
    void ShowRewardAd(std::function<void(bool)> OnComplete);
    /// The mediation service's report of an event, by name.
    void onRelayEventReceived(const std::string& ev);
    void OnAdRewarded(bool _rewardStatus);
    bool hasCallback() const { return static_cast<bool>(m_CallBack); }

    static void reflect(grit::TypeBuilder<LumoAdsManager>& t) {
        t.field("gameId", &LumoAdsManager::gameId)
            .field("placementId", &LumoAdsManager::placementId)
            .field("testMode", &LumoAdsManager::testMode)
            .method("onRelayEventReceived", &LumoAdsManager::onRelayEventReceived)
            .method("OnAdRewarded", &LumoAdsManager::OnAdRewarded);
    }

  private:
    /// Runs the reward callback once with `status` and forgets it.
    void callBack(bool status);
    std::function<void(bool)> m_CallBack;
    grit::ads::MediationRelay::ListenerId listener_ = 0;
};

}  // namespace game
