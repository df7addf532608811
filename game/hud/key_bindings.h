#pragma once
// The controls the player may rebind, and the bindings as the game holds them: the shipped map
// (content/input.json) with the player's rebinding file from the data folder over it. A change
// is applied to the input system at once and written back to the rebinding file.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/input/input_map.h"

namespace grit {
class Engine;
namespace input {
class InputSystem;
}
}  // namespace grit

namespace game {

/// One control in the settings panel: a named button, or one side of a named axis.
struct BindableAction {
    /// What the settings panel calls it.
    const char* label;
    /// The input map's button or axis name.
    const char* name;
    /// 0 for a button; 1 or -1 for the positive or negative side of an axis.
    int axisSide = 0;
};

/// Every control the settings panel lists, in its order.
std::span<const BindableAction> bindableActions();
/// The action of that name ("Jump", "Vertical+", "Horizontal-"), or null.
const BindableAction* findBindableAction(std::string_view key);
/// The key the action is found by: its name, with "+" or "-" for an axis side.
std::string actionKey(const BindableAction& action);

/// The first keyboard-or-mouse binding (or pad binding) of an action in `map`.
std::optional<grit::input::Binding> primaryBinding(const grit::input::InputMap& map,
                                                   const BindableAction& action, bool pad);
/// Replaces that first binding (or adds one when there is none); the others stay.
void setPrimaryBinding(grit::input::InputMap& map, const BindableAction& action, bool pad,
                       grit::input::Binding binding);
/// The other actions that also listen to `binding` in `map`, by label; and a note when the
/// game reads that key itself (doors, the HUD, the overlay).
std::vector<std::string> bindingConflicts(const grit::input::InputMap& map,
                                          const BindableAction& action,
                                          grit::input::Binding binding);
/// What a binding is called on screen: "F", "LEFT SHIFT", "MOUSE LEFT", "PAD A".
std::string bindingLabel(const grit::input::Binding& b);

class KeyBindings {
  public:
    /// Reads the shipped map and the player's file, gives the input system the result and
    /// provides the bindings to the engine.
    static KeyBindings& install(grit::Engine& engine, grit::input::InputSystem& input,
                                const std::string& contentRoot, const std::string& dataDir);
    /// The engine's bindings, or null before install.
    static KeyBindings* of(grit::Engine& engine);

    KeyBindings(grit::input::InputSystem& input, grit::input::InputMap shipped,
                std::string rebindingPath);

    const grit::input::InputMap& shipped() const { return shipped_; }
    /// The map in use.
    const grit::input::InputMap& current() const;
    /// Uses `map` from now on and writes the rebinding file; false (logged) when the file
    /// could not be written (the map is still used for this run).
    bool apply(grit::input::InputMap map);
    /// Back to the shipped bindings.
    bool resetDefaults() { return apply(shipped_); }
    const std::string& rebindingPath() const { return path_; }
    /// Bumped on every change (the key hints rebuild their text).
    unsigned version() const { return version_; }

  private:
    grit::input::InputSystem& input_;
    grit::input::InputMap shipped_;
    std::string path_;
    unsigned version_ = 1;
};

}  // namespace game
