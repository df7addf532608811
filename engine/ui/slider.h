#pragma once
// A value between min and max, set by pressing or dragging along the slider's rect. The fill
// rect and the handle rect (usually children) are re-anchored to show the value.
#include <functional>
#include <vector>

#include "engine/ui/bound_call.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace grit {

class Slider : public Selectable {
  public:
    using ReflectBase = Selectable;
    using ListenerId = uint64_t;
    enum class Direction : int32_t { LeftToRight = 0, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    /// Calls bound by scene content, run when the value changes.
    std::vector<BoundCall> onValueChanged;

    float value() const { return value_; }
    /// Clamps (and rounds with wholeNumbers); notifies when the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    /// Value as a fraction of the range.
    float normalizedValue() const;
    void setNormalizedValue(float t);

    ListenerId addListener(std::function<void(float)> fn);
    bool removeListener(ListenerId id);
    void removeAllListeners() { listeners_.clear(); }

    /// A value set by a scene file is brought into range (without notifying).
    void onEnabled() override { setValueWithoutNotify(value_); }
    void onPointerDown(const PointerEvent& e) override;
    void onDrag(const PointerEvent& e) override;

    /// Re-anchors the fill and handle; called by the layout pass before the children.
    void updateVisuals();

    static void reflect(TypeBuilder<Slider>& t);

  private:
    void setFromPointer(Vec2 screen);
    bool apply(float v, bool notify);

    float value_ = 0;
    struct Listener {
        ListenerId id;
        std::function<void(float)> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
};

}  // namespace grit
