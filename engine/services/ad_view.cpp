// Building and updating the ad overlay and banner from UI objects.
#include "engine/services/ad_view.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace grit::ads {

namespace {

constexpr Color kCardColor{0.08f, 0.10f, 0.16f, 1};
constexpr Color kInkColor{0.06f, 0.07f, 0.10f, 1};
constexpr Color kLineColor{0.86f, 0.88f, 0.92f, 1};
constexpr Color kDimColor{0.62f, 0.66f, 0.74f, 1};
/// Reference units per density-independent unit of a banner (a 320 x 50 banner is 800 x 125
/// on the 1080-unit-high canvas, about what it covers on a phone held sideways).
constexpr float kBannerScale = 2.5f;

// Where both anchors coincide, size is the rect's own size. Where they span the parent, size is
// added to that span, so {0, 0} fills the parent exactly. The object is returned so that a call
// can be nested straight into fill, write or fitted.
SceneObject& place(SceneObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                   Vec2 size) {
    auto& r = o.addComponent<RectTransform>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return o;
}

SceneObject& centred(Engine& e, const char* name, SceneObject& parent, Vec2 position, Vec2 size) {
    return place(e.createObject(name, &parent), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position,
                 size);
}

// Pictures let pointers through unless asked otherwise, so decoration never swallows a touch meant
// for something beneath it. The backdrop, the close button and the banner strip pass true.
Image& fill(SceneObject& o, Color color, bool blocksPointers = false) {
    auto& img = o.addComponent<Image>();
    img.color = color;
    img.raycastTarget = blocksPointers;
    return img;
}

Text& write(SceneObject& o, std::string_view text, int size, Color color,
            Text::Align align = Text::Align::MiddleCenter) {
    auto& t = o.addComponent<Text>();
    t.text = std::string(text);
    t.fontSize = size;
    t.color = color;
    t.alignment = align;
    return t;
}

/// A text that shrinks to fit its rect rather than wrapping out of it.
Text& fitted(SceneObject& o, std::string_view text, int maxSize, int minSize, Color color,
             Text::Align align = Text::Align::MiddleCenter) {
    Text& t = write(o, text, maxSize, color, align);
    t.wrap = false;
    t.bestFit = true;
    t.minSize = minSize;
    t.maxSize = maxSize;
    return t;
}

SceneObject& canvasRoot(Engine& e, const char* name, int sortOrder) {
    SceneObject& root = e.createObject(name);
    // A scene change leaves the ad standing, so it is the owning view's clear() that takes it
    // down.
    root.keepAcrossLoads();
    auto& canvas = root.addComponent<Canvas>();
    canvas.referenceResolution = {1920, 1080};
    // Matching height alone keeps the canvas 1080 units high on every screen while its width
    // follows the aspect ratio: 1440 units at 4:3, 1920 at 16:9. The 1240-unit card fits both.
    canvas.matchWidthOrHeight = 1;
    canvas.sortOrder = sortOrder;
    return root;
}

}  // namespace

// The ad already held is removed first, since no view would be left to remove it afterwards.
// Emptying the source keeps its destructor from destroying the objects taken over. Without the
// self check, clear() would destroy the very ad being kept.
AdView& AdView::operator=(AdView&& other) noexcept {
    if (this != &other) {
        clear();
        root_ = std::exchange(other.root_, nullptr);
        countdown_ = std::exchange(other.countdown_, nullptr);
    }
    return *this;
}

AdView AdView::fullScreen(Engine& e, const HouseCard& card, bool rewarded,
                          std::function<void()> onClose) {
    AdView view;
    SceneObject& root =
        canvasRoot(e, rewarded ? "AdOverlayRewarded" : "AdOverlay", kOverlaySortOrder);
    view.root_ = &root;

    // The backdrop takes every touch, so nothing of the game behind can be pressed.
    SceneObject& backdrop = e.createObject("Backdrop", &root);
    place(backdrop, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill(backdrop, {0.015f, 0.02f, 0.035f, 0.96f}, true);

    // Centred 10 units above the middle, the card covers heights 200 to 900 of 1080. That leaves
    // room for the countdown below (56 to 120) and the close button above (928 to 1040), which
    // hang on the root to follow the screen's edges.
    SceneObject& c = centred(e, "Card", root, {0, 10}, {1240, 700});
    fill(c, kCardColor);
    // Stretched across the card's top edge: no extra width, 16 units high, hanging down from its
    // top pivot.
    fill(place(e.createObject("Band", &c), {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 16}),
         card.accent);
    SceneObject& badge =
        place(e.createObject("Badge", &c), {0, 1}, {0, 1}, {0, 1}, {40, -56}, {96, 50});
    fill(badge, card.accent);
    write(place(e.createObject("Label", &badge), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
          "AD", 30, kInkColor);
    // Starts 20 units right of the badge, which ends at 40 + 96 = 136.
    write(place(e.createObject("Sponsor", &c), {0, 1}, {0, 1}, {0, 1}, {156, -56}, {700, 50}),
          rewarded ? "Rewarded video" : "Sponsored", 30, kDimColor, Text::Align::MiddleLeft);

    fitted(centred(e, "Headline", c, {0, 120}, {1120, 170}), card.headline, 120, 48, card.accent);
    fill(centred(e, "Rule", c, {0, 22}, {520, 6}), card.accent);
    Text& tagline =
        write(centred(e, "Tagline", c, {0, -72}, {1080, 130}), card.tagline, 46, kLineColor);
    tagline.wrap = true;
    SceneObject& action = centred(e, "Action", c, {0, -236}, {480, 104});
    fill(action, card.accent);
    // The width of -40 takes 20 units off each side, leaving 440 of the button's 480 for the text.
    fitted(place(e.createObject("Label", &action), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, 0}),
           card.action, 44, 24, kInkColor);

    SceneObject& countdown = place(e.createObject("Countdown", &root), {0.5f, 0}, {0.5f, 0},
                                   {0.5f, 0}, {0, 56}, {1000, 64});
    write(countdown, "", 36, kDimColor);
    // Kept so that setCountdown() can reach the text later without searching the tree by name.
    view.countdown_ = &countdown;

    SceneObject& close =
        place(e.createObject("Close", &root), {1, 1}, {1, 1}, {1, 1}, {-40, -40}, {112, 112});
    fill(close, {0.17f, 0.19f, 0.25f, 0.96f}, true);
    // The button's listener holds the callback and the view does not, so moving the view leaves
    // the binding untouched.
    close.addComponent<Button>().addListener(std::move(onClose));
    write(place(e.createObject("Label", &close), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
          "\u2715", 60, Color::white());
    return view;
}

// The countdown reference stays null here, so setCountdown() does nothing on a banner and
// countdown() returns an empty string.
AdView AdView::banner(Engine& e, const HouseCard& card, Vec2 size, Vec2 anchor) {
    AdView view;
    SceneObject& root = canvasRoot(e, "AdBanner", kBannerSortOrder);
    view.root_ = &root;
    const Vec2 units{size.x * kBannerScale, size.y * kBannerScale};
    // A banner takes the touches that land on it, as a real one does.
    SceneObject& strip =
        place(e.createObject("Strip", &root), anchor, anchor, anchor, {0, 0}, units);
    fill(strip, {kCardColor.r, kCardColor.g, kCardColor.b, 0.97f}, true);
    SceneObject& badge = place(e.createObject("Badge", &strip), {0, 0}, {0, 1}, {0, 0.5f}, {0, 0},
                               {units.y * 0.8f, 0});
    fill(badge, card.accent);
    write(place(e.createObject("Label", &badge), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
          "AD", 34, kInkColor);
    // The text starts 28 units after the badge and stops 24 short of the right end. For an 800 x
    // 125 strip the badge is 100 wide, so the text starts at 128 and is 648 wide.
    const float textLeft = units.y * 0.8f + 28;
    const float textWidth = units.x - textLeft - 24;
    fitted(place(e.createObject("Headline", &strip), {0, 0.5f}, {0, 0.5f}, {0, 0.5f},
                 {textLeft, units.y * 0.17f}, {textWidth, units.y * 0.46f}),
           card.headline, 44, 20, card.accent, Text::Align::MiddleLeft);
    fitted(place(e.createObject("Tagline", &strip), {0, 0.5f}, {0, 0.5f}, {0, 0.5f},
                 {textLeft, -units.y * 0.22f}, {textWidth, units.y * 0.36f}),
           card.tagline, 28, 14, kLineColor, Text::Align::MiddleLeft);
    return view;
}

void AdView::setCountdown(std::string_view text) {
    if (SceneObject* o = countdown_.get())
        if (auto* t = o->getComponent<Text>()) t->text = std::string(text);
}

std::string AdView::countdown() const {
    if (SceneObject* o = countdown_.get())
        if (auto* t = o->getComponent<Text>()) return t->text;
    return {};
}

// Both references end up null, so a repeated call, or one on an empty view, does nothing. The
// destructor and move assignment rely on that.
void AdView::clear() {
    if (SceneObject* root = root_.get()) {
        root->setActive(false);  // gone from this frame's drawing, not only at its end
        root->engine().destroy(*root);
    }
    root_ = nullptr;
    countdown_ = nullptr;
}

}  // namespace grit::ads
