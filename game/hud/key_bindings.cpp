// The rebindable controls and the bindings the game holds, written back to the rebinding file.
#include "game/hud/key_bindings.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"

namespace game {

using grit::input::Binding;
using grit::input::InputMap;
using grit::input::Key;

namespace {

constexpr BindableAction kActions[] = {
    {"Move forward", "Vertical", 1},
    {"Move back", "Vertical", -1},
    {"Move left", "Horizontal", -1},
    {"Move right", "Horizontal", 1},
    {"Fire", "Fire1"},
    {"Aim", "Fire2"},
    {"Reload", "Reload"},
    {"Jump", "Jump"},
    {"Run", "Run"},
    {"Roll", "Roll"},
    {"Crouch", "Crouch"},
    {"Interact", "Interact"},
    {"Next weapon", "Next"},
    {"Previous weapon", "Previous"},
    {"Handbrake", "Handbrake"},
    {"Pause", "Pause"},
};

// Keys the game reads itself, whatever the map says.
struct ReservedKey {
    Key key;
    const char* use;
};
constexpr ReservedKey kReserved[] = {
    {Key::F2, "shows and hides the HUD"},
    {Key::F3, "shows the debug overlay"},
    {Key::F11, "switches full screen"},
    {Key::Tab, "hides the panels"},
    {Key::V, "opens doors"},
    {Key::L, "starts slow motion"},
};

// Keyboard and mouse count as one group here, so a key can take the place of a mouse button as an
// action's primary binding.
bool isPad(const Binding& b) {
    return b.device == Binding::Device::Pad;
}

// The bindings of an action: a button's list, or one side of an axis.
std::vector<Binding>* bindingsOf(InputMap& map, const BindableAction& a) {
    // Null means the map has no button or axis of that name, which differs from an empty list. The
    // pointer leads into the map itself, so edits through it change the map.
    if (a.axisSide == 0) {
        grit::input::ButtonDef* b = map.button(a.name);
        return b ? &b->bindings : nullptr;
    }
    grit::input::AxisDef* x = map.axis(a.name);
    if (!x) return nullptr;
    return a.axisSide > 0 ? &x->positive : &x->negative;
}

const std::vector<Binding>* bindingsOf(const InputMap& map, const BindableAction& a) {
    if (a.axisSide == 0) {
        const grit::input::ButtonDef* b = map.button(a.name);
        return b ? &b->bindings : nullptr;
    }
    const grit::input::AxisDef* x = map.axis(a.name);
    if (!x) return nullptr;
    return a.axisSide > 0 ? &x->positive : &x->negative;
}

}  // namespace

std::span<const BindableAction> bindableActions() {
    return kActions;
}

// Both sides of an axis share one name, so the sign keeps them apart: "Move back" gives
// "Vertical-" and "Jump" stays "Jump".
std::string actionKey(const BindableAction& action) {
    std::string k = action.name;
    if (action.axisSide > 0) k += "+";
    if (action.axisSide < 0) k += "-";
    return k;
}

const BindableAction* findBindableAction(std::string_view key) {
    for (const BindableAction& a : kActions)
        if (actionKey(a) == key) return &a;
    return nullptr;
}

std::optional<Binding> primaryBinding(const InputMap& map, const BindableAction& action, bool pad) {
    const std::vector<Binding>* list = bindingsOf(map, action);
    if (!list) return std::nullopt;
    // List order decides: the first binding of the wanted group is the primary one, and later ones
    // stay as alternatives.
    for (const Binding& b : *list)
        if (isPad(b) == pad) return b;
    return std::nullopt;
}

void setPrimaryBinding(InputMap& map, const BindableAction& action, bool pad, Binding binding) {
    std::vector<Binding>* list = bindingsOf(map, action);
    if (!list) return;
    // The new binding leaves any other place of the same action, so it is listed once.
    std::erase(*list, binding);
    for (Binding& b : *list)
        if (isPad(b) == pad) {
            b = binding;
            return;
        }
    list->push_back(binding);
}

std::vector<std::string> bindingConflicts(const InputMap& map, const BindableAction& action,
                                          Binding binding) {
    std::vector<std::string> out;
    for (const BindableAction& other : kActions) {
        // Only the same side of the same axis is skipped. Giving "Move back" the key that "Move
        // forward" uses is therefore still reported.
        if (std::string_view(other.name) == action.name && other.axisSide == action.axisSide)
            continue;
        const std::vector<Binding>* list = bindingsOf(map, other);
        if (list && std::find(list->begin(), list->end(), binding) != list->end())
            out.push_back(other.label);
    }
    // The reserved list holds keyboard keys, so the device is checked before the bare codes are
    // compared.
    if (binding.device == Binding::Device::Key)
        for (const ReservedKey& r : kReserved)
            if (static_cast<uint16_t>(r.key) == binding.code) out.push_back(r.use);
    return out;
}

std::string bindingLabel(const Binding& b) {
    std::string s = grit::input::bindingName(b);
    // `toupper` is undefined for negative values, which a plain `char` can hold, hence the cast to
    // unsigned first.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// ---------------------------------------------------------------------------- KeyBindings

KeyBindings& KeyBindings::install(grit::Engine& engine, grit::input::InputSystem& input,
                                  const std::string& contentRoot, const std::string& dataDir) {
    InputMap shipped = grit::input::loadInputMap(grit::files::join(contentRoot, "input.json"));
    // An empty data folder leaves the path empty. No file is then read here, and `apply` later
    // takes the same empty path to mean that nothing can be saved.
    const std::string path =
        dataDir.empty() ? std::string() : grit::files::join(dataDir, grit::input::kRebindingFile);
    // The player's changes go over a copy. The shipped map must stay unchanged, because
    // `resetDefaults` returns to it and `saveRebinding` is handed it along with the new map.
    InputMap current = shipped;
    if (!path.empty()) grit::input::applyRebinding(current, path);
    input.state().setMap(std::move(current));
    return engine.provide<KeyBindings>(std::make_shared<KeyBindings>(input, shipped, path));
}

KeyBindings* KeyBindings::of(grit::Engine& engine) {
    return engine.service<KeyBindings>();
}

// The input system is held by reference, so it must outlive this object.
KeyBindings::KeyBindings(grit::input::InputSystem& input, InputMap shipped,
                         std::string rebindingPath)
    : input_(input), shipped_(std::move(shipped)), path_(std::move(rebindingPath)) {}

const InputMap& KeyBindings::current() const {
    return input_.state().map();
}

bool KeyBindings::apply(InputMap map) {
    // Passed as a copy because `map` is still needed for saving. The map goes into use and the
    // version rises before any file work, so both early returns below leave the new bindings
    // active and the key hints still rebuild.
    input_.state().setMap(map);
    ++version_;
    if (path_.empty()) {
        grit::log::warning("No data folder: the new bindings last for this run only");
        return false;
    }
    std::string error;
    if (!grit::input::saveRebinding(path_, map, shipped_, &error)) {
        grit::log::error("The new bindings last for this run only: " + error);
        return false;
    }
    grit::log::info("Bindings written to " + path_);
    return true;
}

}  // namespace game
