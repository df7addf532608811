#include "game/ads/ads_manager.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace game {

void AdsManager::onCreated() {
    if (AdsManager* existing = INSTANCE.get(); existing && existing != this) {
        engine().destroy(object());
        return;
    }
    INSTANCE = this;
    object().keepAcrossLoads();
}

void AdsManager::SHOW_INTERSTITIAL_AD() {
    ++interstitialRequests;
}

}  // namespace game
