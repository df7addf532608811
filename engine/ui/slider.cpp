// The slider widget: value from pointer position, fill and handle layout.
#include "engine/ui/slider.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/math/scalar.h"

namespace grit {

// Keeps a value inside a range and links it to pointer positions and to the fill and handle
// anchors. A press or drag becomes a fraction of the screen rect, then a value, and ends in apply,
// which the setters share and which limits, stores and announces it. updateVisuals goes the other
// way, from value to anchors, and notifies nobody.
bool Slider::apply(float v, bool notify) {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // NaN would slip through comparisons and count as a change on each call, so it and both
    // infinities become the lower bound.
    if (!std::isfinite(v)) v = lo;
    v = clampf(v, lo, hi);
    // Rounding can leave the range, hence the second clamp: in 0.5 to 3.5, 3.5 rounds to 4 and
    // comes back to 3. A range holding no whole number, such as 0.2 to 0.8, stays unrounded.
    if (wholeNumbers && std::ceil(lo) <= std::floor(hi))
        v = clampf(std::round(v), std::ceil(lo), std::floor(hi));
    // An unchanged value ends here, which also stops a listener that sets the same value again
    // from recursing.
    if (v == value_) return false;
    value_ = v;
    if (notify && isLive()) {
        Ref<Slider> self(this);
        runBoundCalls(engine(), onValueChanged, "Slider '" + object().path() + "'");
        // Iterates over a copy because a listener may add or remove listeners; one removed during
        // the loop is still called this time.
        std::vector<Listener> copy = listeners_;
        for (const Listener& l : copy) {
            if (!self) break;
            if (l.fn) l.fn(value_);
        }
    }
    return true;
}

void Slider::setValue(float v) {
    apply(v, true);
}
void Slider::setValueWithoutNotify(float v) {
    apply(v, false);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    // Also works for a reversed range: min 10, max 0 and value 7 give -3 / -10 = 0.3.
    return clamp01((value_ - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float t) {
    setValue(minValue + (maxValue - minValue) * clamp01(t));
}

Slider::ListenerId Slider::addListener(std::function<void(float)> fn) {
    // Ids are not reused, so a stale id cannot remove someone else's listener.
    ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

bool Slider::removeListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->id == id) {
            listeners_.erase(it);
            return true;
        }
    return false;
}

void Slider::setFromPointer(Vec2 screen) {
    if (!isInteractable()) return;
    auto* rt = object().getComponent<RectTransform>();
    if (!rt) return;
    Rect2 r = rt->screenRect();
    // Stays 0 for a rect without extent, which selects minValue. Positions past the ends give
    // fractions outside 0 to 1, clamped later by setNormalizedValue.
    float t = 0;
    switch (direction) {
        case Direction::LeftToRight:
            t = r.width() > 0 ? (screen.x - r.min.x) / r.width() : 0;
            break;
        case Direction::RightToLeft:
            t = r.width() > 0 ? (r.max.x - screen.x) / r.width() : 0;
            break;
        case Direction::BottomToTop:
            t = r.height() > 0 ? (screen.y - r.min.y) / r.height() : 0;
            break;
        case Direction::TopToBottom:
            t = r.height() > 0 ? (r.max.y - screen.y) / r.height() : 0;
            break;
    }
    setNormalizedValue(t);
}

void Slider::onPointerDown(const PointerEvent& e) {
    // The base call keeps the press count that the Pressed tint depends on.
    Selectable::onPointerDown(e);
    setFromPointer(e.position);
}

void Slider::onDrag(const PointerEvent& e) {
    setFromPointer(e.position);
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    int axis = horizontal ? 0 : 1;
    // Writes one axis and leaves the cross-axis anchors as authored. For TopToBottom at t = 0.3
    // the fill spans 0.7 to 1 and the handle sits at 0.7.
    auto set = [axis](Vec2& v, float x) { (axis == 0 ? v.x : v.y) = x; };
    if (RectTransform* fill = fillRect.get()) {
        set(fill->anchorMin, reverse ? 1 - t : 0);
        set(fill->anchorMax, reverse ? 1 : t);
    }
    if (RectTransform* handle = handleRect.get()) {
        float at = reverse ? 1 - t : t;
        set(handle->anchorMin, at);
        set(handle->anchorMax, at);
    }
}

void Slider::reflect(TypeBuilder<Slider>& t) {
    // "value" is written straight to the member, bypassing apply; onEnabled brings it into range
    // afterwards. "SetValue" takes the notifying path.
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("value", &Slider::value_)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("direction", &Slider::direction)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .field("onValueChanged", &Slider::onValueChanged)
        .method("SetValue", &Slider::setValue);
}

}  // namespace grit
