#pragma once
// Base of the widgets that respond to pointers (button, slider): interactable flag and the
// tint of their target graphic for the normal, highlighted, pressed and disabled states.
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"

namespace grit {

class Selectable : public UiComponent, public PointerHandler {
  public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    UiKind uiKind() const override { return UiKind::Selectable; }
    void onDisabled() override;

    bool interactable = true;
    Color normalColor = Color::white();
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    /// The graphic tinted by the state; the graphic on the same object when empty.
    Ref<Graphic> targetGraphic;

    /// Interactable, and no canvas group above switches interaction off.
    bool isInteractable() const { return interactable && groupInteractable_; }
    State state() const;

    void onPointerEnter(const PointerEvent& e) override;
    void onPointerExit(const PointerEvent& e) override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

    /// Called by the layout pass each frame.
    void applyLayoutState(bool groupInteractable);

    static void reflect(TypeBuilder<Selectable>& t);

  protected:
    int hovering_ = 0;  // pointers over the widget
    int pressing_ = 0;  // pointers holding it
    bool groupInteractable_ = true;
};

}  // namespace grit
