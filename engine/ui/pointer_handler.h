#pragma once
// The pointer callbacks a component receives when it sits on a UI rect. Derive a component
// from Component and PointerHandler and override what you need.
#include "engine/ui/ui_types.h"

namespace grit {

class PointerHandler {
  public:
    virtual ~PointerHandler() = default;
    virtual void onPointerEnter(const PointerEvent&) {}
    virtual void onPointerExit(const PointerEvent&) {}
    virtual void onPointerDown(const PointerEvent&) {}
    /// Always delivered to the widget that got the down, even when the pointer left it.
    virtual void onPointerUp(const PointerEvent&) {}
    /// Down and up on the same widget.
    virtual void onPointerClick(const PointerEvent&) {}
    virtual void onDragBegin(const PointerEvent&) {}
    virtual void onDrag(const PointerEvent&) {}
    virtual void onDragEnd(const PointerEvent&) {}

    /// Pointers hit this widget's rect. On by default: a handler exists to be hit.
    bool raycastTarget = true;
};

}  // namespace grit
