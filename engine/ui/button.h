#pragma once
// A push button: a click runs the calls bound in the scene, then the listeners added at run
// time. Removing listeners never touches the scene's bound calls.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/ui/bound_call.h"
#include "engine/ui/selectable.h"

namespace grit {

class Button : public Selectable {
  public:
    using ReflectBase = Selectable;
    using ListenerId = uint64_t;

    /// Calls bound by scene content.
    std::vector<BoundCall> onClick;

    ListenerId addListener(std::function<void()> fn);
    /// False when no such listener exists.
    bool removeListener(ListenerId id);
    /// Removes every run-time listener; the bound calls stay.
    void removeAllListeners();
    size_t listenerCount() const { return listeners_.size(); }

    /// Runs the bound calls and listeners, as a click does (when interactable and live).
    void press();
    /// Clicks so far (for the scene-side debug view and tests).
    int clickCount() const { return clicks_; }

    void onPointerClick(const PointerEvent& e) override;

    static void reflect(TypeBuilder<Button>& t);

  private:
    struct Listener {
        ListenerId id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    ListenerId nextId_ = 1;
    int clicks_ = 0;
};

}  // namespace grit
