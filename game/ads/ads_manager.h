#pragma once
// Stand-in ad scheduler: it takes the requests the game makes and shows nothing. It keeps the
// slot and entry points of the real scheduler so callers need no change when ads arrive.
#include "engine/core/component.h"
#include "engine/core/reflection.h"

namespace game {

class AdsManager : public grit::Component {
  public:
    /// The live scheduler (a leading underscore plus capital is reserved in C++, hence the name).
    static inline grit::Ref<AdsManager> INSTANCE;

    /// Interstitials asked for so far; nothing is shown.
    int interstitialRequests = 0;

    void onCreated() override;
    void SHOW_INTERSTITIAL_AD();

    static void reflect(grit::TypeBuilder<AdsManager>& t) {
        t.method("SHOW_INTERSTITIAL_AD", &AdsManager::SHOW_INTERSTITIAL_AD);
    }
};

}  // namespace game
