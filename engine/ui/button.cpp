// The button widget: clicks and their listeners.
#include "engine/ui/button.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace grit {

Button::ListenerId Button::addListener(std::function<void()> fn) {
    ListenerId id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

bool Button::removeListener(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
        if (it->id == id) {
            listeners_.erase(it);
            return true;
        }
    return false;
}

void Button::removeAllListeners() {
    listeners_.clear();
}

void Button::press() {
    if (!isLive() || !isInteractable()) return;
    ++clicks_;
    Ref<Button> self(this);
    runBoundCalls(engine(), onClick, "Button '" + object().path() + "'");
    // Listeners may add or remove listeners, or destroy the button: run over a copy, and stop
    // if the button is gone.
    std::vector<Listener> copy = listeners_;
    for (const Listener& l : copy) {
        if (!self) return;
        if (l.fn) l.fn();
    }
}

void Button::onPointerClick(const PointerEvent&) {
    press();
}

void Button::reflect(TypeBuilder<Button>& t) {
    t.field("onClick", &Button::onClick).method("Press", &Button::press);
}

}  // namespace grit
