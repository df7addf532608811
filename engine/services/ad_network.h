#pragma once
// A stand-in ad network: banners, interstitials and rewarded videos whose "creatives" are house
// cards described in the game's settings. It behaves as an outside SDK does for the game: ads
// load after a delay, a full-screen ad shows a real overlay over everything on real (unscaled)
// time with a close button and an auto-close, and every event reaches its listener on the main
// thread at the start of a later frame than the call that caused it, never inside the call.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/system.h"
#include "engine/math/color.h"
#include "engine/services/ad_view.h"

namespace grit {
class Engine;
}

namespace grit::ads {

enum class AdKind : int32_t { Banner = 0, Interstitial = 1, Rewarded = 2 };
const char* kindName(AdKind kind);

/// Where a banner sits on the screen.
enum class AdPosition : int32_t {
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
};

/// A banner's size in density-independent units.
struct AdSize {
    int width = 320;
    int height = 50;
    static constexpr AdSize standardBanner() { return {320, 50}; }
};

struct AdReward {
    std::string type;
    double amount = 0;
};

/// What one ad object reports. Any may be empty.
struct AdListeners {
    std::function<void()> loaded;
    std::function<void(const std::string& error)> failedToLoad;
    std::function<void()> opening;
    std::function<void()> closed;
    std::function<void(const AdReward&)> earnedReward;
};

struct AdNetworkConfig {
    std::string appId;
    /// Real seconds from a load to its loaded (or failed) event.
    double loadDelaySeconds = 1;
    /// Real seconds a full-screen ad stays up before it closes by itself; a rewarded video
    /// grants its reward when its time is up, just before it closes.
    double interstitialSeconds = 5;
    double rewardedSeconds = 8;
    AdReward reward{"coins", 1};
    /// The creatives, shown in turn; one plain card is used when the list is empty.
    std::vector<HouseCard> cards;
};

class AdNetwork;

/// One ad object of the network, owned by its handle: destroying the handle destroys the ad
/// (a banner leaves the screen, a full-screen ad on screen closes at once) and drops every
/// event still on its way to it. Move-only.
class Ad {
  public:
    Ad() = default;
    ~Ad();
    Ad(Ad&& other) noexcept;
    Ad& operator=(Ad&& other) noexcept;
    Ad(const Ad&) = delete;
    Ad& operator=(const Ad&) = delete;

    explicit operator bool() const { return net_ != nullptr; }
    AdKind kind() const;
    void setListeners(AdListeners listeners);
    /// Starts loading (again); ignored while the ad is on screen.
    void load();
    bool isLoaded() const;
    /// A loaded interstitial or rewarded video opens its overlay; a banner shows once loaded.
    /// False when nothing could be shown (not loaded, or another full-screen ad is up).
    bool show();
    /// Banners only.
    void hide();
    void destroy();
    /// Whether this banner is visible, or this full-screen ad has been shown and has not yet
    /// reported its close.
    bool onScreen() const;

  private:
    friend class AdNetwork;
    Ad(AdNetwork* net, uint32_t slot, uint32_t generation)
        : net_(net), slot_(slot), generation_(generation) {}
    AdNetwork* net_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

/// The network, an engine system (it outlives every component, which own the ad handles).
class AdNetwork : public EngineSystem {
  public:
    AdNetwork(Engine& engine, AdNetworkConfig config);
    ~AdNetwork() override;

    const AdNetworkConfig& config() const { return config_; }

    /// `done` runs at the start of the next frame.
    void initialize(std::function<void()> done);
    bool initialized() const { return initialized_; }

    Ad createBanner(const std::string& unitId, AdSize size, AdPosition position);
    Ad createInterstitial(const std::string& unitId);
    Ad createRewarded(const std::string& unitId);

    /// Real seconds a full-screen ad of this kind stays up at most.
    double autoCloseSeconds(AdKind kind) const;
    /// The full-screen ad on screen, if any.
    bool fullScreenShowing() const { return showing_ != kNone; }
    AdKind fullScreenKind() const;
    /// Seconds the ad on screen has left before it closes by itself.
    double fullScreenRemaining() const { return remaining_; }
    /// A banner is on screen.
    bool bannerVisible() const;
    /// The overlay's close button: closes the ad on screen as a player would (a rewarded video
    /// closed early grants nothing). False when none is up.
    bool closeFullScreen();

    // Test controls.
    /// Real seconds for loads started from now on (at least one frame).
    void setLoadDelay(double seconds) { config_.loadDelaySeconds = seconds; }
    /// Loads of this kind end in a failed event ("No fill").
    void setFailLoads(AdKind kind, bool fail) { failLoads_[index(kind)] = fail; }
    /// Every ad of this kind still loading is loaded at once (its event comes next frame).
    void forceLoaded(AdKind kind);
    /// As if the ad on screen ran its whole time: a rewarded video grants its reward, then the
    /// ad closes. False when none is up.
    bool finishFullScreen();
    /// A faulty network: full-screen ads close without ever reporting their close.
    void setWithholdCloseEvents(bool withhold) { withholdClose_ = withhold; }

    struct Counters {
        int created = 0, loads = 0, loaded = 0, failed = 0, shows = 0, closes = 0, rewards = 0,
            destroyed = 0;
    };
    const Counters& counters(AdKind kind) const { return counters_[index(kind)]; }
    /// Ad objects alive now, of one kind.
    int alive(AdKind kind) const;

    void beginFrame(Engine& engine) override;

  private:
    friend class Ad;
    // Closing: off the screen, its closed event still on the way.
    enum class State { Idle, Loading, Loaded, Failed, Showing, Closing, Used };
    enum class Event { Loaded, Failed, Opening, Closed, Reward, Initialized };
    static constexpr uint32_t kNone = UINT32_MAX;

    struct Slot {
        uint32_t generation = 0;
        bool alive = false;
        AdKind kind = AdKind::Banner;
        std::string unitId;
        State state = State::Idle;
        double loadLeft = 0;
        AdListeners listeners;
        // Banners.
        AdSize size;
        AdPosition position = AdPosition::Top;
        bool wantVisible = false;
        AdView view;
    };
    struct Pending {
        uint32_t slot;
        uint32_t generation;
        Event event;
        uint64_t notBefore;
    };

    static int index(AdKind kind) { return static_cast<int>(kind); }
    Ad create(AdKind kind, const std::string& unitId);
    Slot* live(uint32_t slot, uint32_t generation);
    const Slot* live(uint32_t slot, uint32_t generation) const;
    void queue(uint32_t slot, Event event);
    void release(uint32_t slot, uint32_t generation);
    void startLoad(uint32_t slot);
    bool showSlot(uint32_t slot);
    void finish(bool rewarded);
    void refreshBanner(Slot& slot);
    const HouseCard& nextCard();
    void deliver(const Pending& p);

    Engine& engine_;
    AdNetworkConfig config_;
    std::vector<Slot> slots_;
    std::vector<Pending> pending_;
    std::vector<std::function<void()>> initDone_;
    bool initialized_ = false;
    bool failLoads_[3] = {false, false, false};
    bool withholdClose_ = false;
    Counters counters_[3];
    uint32_t showing_ = kNone;
    double remaining_ = 0;
    AdView overlay_;
    size_t nextCard_ = 0;
};

/// Adds the network and the mediation relay to the engine. Add them after the UI system, so
/// that a press of an overlay's close button is seen before the network's turn in the frame.
AdNetwork& installAds(Engine& engine, AdNetworkConfig config);

}  // namespace grit::ads
