// The selectable base: interactable state and tint transitions.
#include "engine/ui/selectable.h"

#include "engine/core/engine.h"

namespace grit {

// Counts the pointers over and holding a widget, derives one state from those counts and the
// interactable flags, and writes that state's colour to a graphic. The pointer callbacks change
// counters alone; the tint follows at the next applyLayoutState. Disabled wins over the rest, and
// Pressed needs a pointer both holding and over the widget, so sliding off while holding shows
// Normal.
Selectable::State Selectable::state() const {
    if (!isInteractable()) return State::Disabled;
    if (pressing_ > 0 && hovering_ > 0) return State::Pressed;
    if (hovering_ > 0) return State::Highlighted;
    return State::Normal;
}

// Drops the counts so the widget does not come back highlighted or pressed. An exit or up that
// arrives afterwards stops at zero instead of going negative.
void Selectable::onDisabled() {
    hovering_ = 0;
    pressing_ = 0;
}

void Selectable::onPointerEnter(const PointerEvent&) {
    ++hovering_;
}
void Selectable::onPointerExit(const PointerEvent&) {
    hovering_ = hovering_ > 0 ? hovering_ - 1 : 0;
}
void Selectable::onPointerDown(const PointerEvent&) {
    ++pressing_;
}
void Selectable::onPointerUp(const PointerEvent&) {
    pressing_ = pressing_ > 0 ? pressing_ - 1 : 0;
}

void Selectable::applyLayoutState(bool groupInteractable) {
    // Stored before state() is called, which reads it through isInteractable().
    groupInteractable_ = groupInteractable;
    Graphic* g = targetGraphic.get();
    if (!g) g = object().getComponent<Graphic>();
    if (!g) return;
    switch (state()) {
        case State::Normal:
            g->tint = normalColor;
            break;
        case State::Highlighted:
            g->tint = highlightedColor;
            break;
        case State::Pressed:
            g->tint = pressedColor;
            break;
        case State::Disabled:
            g->tint = disabledColor;
            break;
    }
}

void Selectable::reflect(TypeBuilder<Selectable>& t) {
    t.field("interactable", &Selectable::interactable)
        .field("normalColor", &Selectable::normalColor)
        .field("highlightedColor", &Selectable::highlightedColor)
        .field("pressedColor", &Selectable::pressedColor)
        .field("disabledColor", &Selectable::disabledColor)
        .field("targetGraphic", &Selectable::targetGraphic)
        .field("raycastTarget", &Selectable::raycastTarget);
}

}  // namespace grit
