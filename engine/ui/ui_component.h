#pragma once
// Base of the UI's own components, so the layout pass can tell them apart with one cast.
#include "engine/core/component.h"

namespace grit {

class UiSystem;

enum class UiKind : uint8_t { Rect, Canvas, Group, Mask, Graphic, Selectable };

class UiComponent : public Component {
  public:
    virtual UiKind uiKind() const = 0;
    /// The engine's UI system, or null when none was added.
    UiSystem* uiSystem() const;
};

}  // namespace grit
