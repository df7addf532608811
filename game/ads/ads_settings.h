#pragma once
// The game's advertising settings, read from a content file: whether ads run at all, the
// network's ad-unit and application identifiers, the mediation service's game identifier and
// placement, where the banner sits, and the stand-in network's timings and house cards.
#include <string>

#include "engine/services/ad_network.h"

namespace grit {
class ContentLibrary;
class Engine;
}  // namespace grit

namespace game {

struct AdsSettings {
    /// Off: no ad network is installed and every ad operation of the game does nothing.
    bool enabled = false;
    std::string appId;
    std::string bannerUnitId;
    std::string interstitialUnitId;
    std::string rewardedUnitId;
    grit::ads::AdPosition bannerPosition = grit::ads::AdPosition::Top;
    std::string mediationGameId;
    std::string placementId = "banner";
    bool testMode = false;
    /// Timings and house cards of the stand-in network (its appId is `appId`).
    grit::ads::AdNetworkConfig network;

    static constexpr const char* kPath = "settings/ads.json";

    /// The settings the engine was set up with; ads off when none were provided.
    static const AdsSettings& of(const grit::Engine& engine);
};

/// Reads the settings file at a content path. Any fault (missing file, bad JSON, an unknown
/// key, a value of the wrong type or out of range) is one error naming the file and the entry,
/// and gives settings with ads off.
AdsSettings loadAdsSettings(const grit::ContentLibrary& content,
                            const std::string& path = AdsSettings::kPath);
/// The same from text (`name` is used in the error line).
AdsSettings parseAdsSettings(const std::string& text, const std::string& name);

}  // namespace game
