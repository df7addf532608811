#pragma once
// What the stand-in ad network puts on screen: a full-screen overlay (backdrop, the house card,
// a close button and a countdown) or a banner strip, built from UI objects that are kept across
// scene loads and drawn over every other canvas.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/scene_object.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace grit {
class Engine;
}

namespace grit::ads {

/// One creative: an advertisement for something of the game's own.
struct HouseCard {
    std::string headline = "GRITLINE";
    std::string tagline;
    /// The call to action on the card's button ("PLAY NOW").
    std::string action = "PLAY NOW";
    Color accent{0.96f, 0.55f, 0.12f, 1};
};

/// Canvas sort orders: ads cover every canvas of the game.
constexpr int kBannerSortOrder = 30000;
constexpr int kOverlaySortOrder = 30001;

/// The objects of one ad on screen, removed when the view is cleared or destroyed. Move-only.
class AdView {
  public:
    AdView() = default;
    ~AdView() { clear(); }
    AdView(AdView&& other) noexcept : root_(other.root_), countdown_(other.countdown_) {
        other.root_ = nullptr;
        other.countdown_ = nullptr;
    }
    AdView& operator=(AdView&& other) noexcept;
    AdView(const AdView&) = delete;
    AdView& operator=(const AdView&) = delete;

    /// The overlay of an interstitial or rewarded video; `onClose` runs when its close button
    /// is pressed.
    static AdView fullScreen(Engine& engine, const HouseCard& card, bool rewarded,
                             std::function<void()> onClose);
    /// A banner of `size` (density-independent units) at one of the nine anchor points
    /// (`anchor` in 0..1 on both axes: 0.5, 0 is the bottom middle).
    static AdView banner(Engine& engine, const HouseCard& card, Vec2 size, Vec2 anchor);

    bool shown() const { return static_cast<bool>(root_); }
    SceneObject* root() const { return root_.get(); }
    /// The line under the card ("Closes in 4").
    void setCountdown(std::string_view text);
    std::string countdown() const;
    void clear();

  private:
    Ref<SceneObject> root_;
    Ref<SceneObject> countdown_;
};

}  // namespace grit::ads
