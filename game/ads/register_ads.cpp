/*
 * Enters six component classes in the type registry, each under a string equal to its class name,
 * the name by which scene files refer to it.
 */
#include "game/ads/register_ads.h"

#include "engine/core/reflection.h"
#include "game/ads/ad_triggers.h"
#include "game/ads/ads_manager.h"
#include "game/ads/lumo_ads_manager.h"

namespace game {

void registerAdsTypes(grit::TypeRegistry& types) {
    types.add<AdsManager>("AdsManager");
    types.add<LumoAdsManager>("LumoAdsManager");
    types.add<ADS_Enables>("ADS_Enables");
    types.add<HideBanner>("HideBanner");
    types.add<ShowBanner>("ShowBanner");
    types.add<ShowInterstitial>("ShowInterstitial");
}

}  // namespace game
