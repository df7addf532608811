#pragma once
// The input map: named buttons and axes bound to keys, mouse and pad. The shipped map is
// content/input.json; a player's rebinding file in the data directory overrides entries of it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/input_event.h"

namespace grit::input {

/// One physical control a button (or one side of an axis) listens to.
struct Binding {
    enum class Device : uint8_t { Key, Mouse, Pad };
    Device device = Device::Key;
    uint16_t code = 0;
    bool operator==(const Binding&) const = default;
};

/// A pad axis feeding a named axis; `scale` -1 inverts it.
struct PadAxisSource {
    PadAxis axis = PadAxis::LeftX;
    float scale = 1;
    bool operator==(const PadAxisSource&) const = default;
};

enum class MouseAxis : uint8_t { None, X, Y, Wheel };

struct ButtonDef {
    std::string name;
    std::vector<Binding> bindings;
};

/// Keys move the value towards ±1 at `sensitivity` per second and back to 0 at `gravity`
/// (`snap` jumps to 0 first when reversing); the mouse gives motion × sensitivity (pixels, or
/// wheel notches); pads give the stick past `deadZone`, rescaled. The largest magnitude wins.
struct AxisDef {
    std::string name;
    std::vector<Binding> positive;
    std::vector<Binding> negative;
    MouseAxis mouse = MouseAxis::None;
    std::vector<PadAxisSource> pad;
    float gravity = 3;
    float sensitivity = 3;
    float deadZone = 0.001f;
    bool snap = true;
};

struct InputMap {
    std::vector<ButtonDef> buttons;
    std::vector<AxisDef> axes;

    const ButtonDef* button(std::string_view name) const;
    const AxisDef* axis(std::string_view name) const;
    ButtonDef* button(std::string_view name);
    AxisDef* axis(std::string_view name);
};

// Names as files write them: "w", "left shift", "mouse left", "pad a", "pad dpad up".
const char* keyName(Key k);
std::optional<Key> keyFromName(std::string_view name);
std::string bindingName(const Binding& b);
std::optional<Binding> parseBinding(std::string_view text);
/// "leftx", "-lefty" (inverted), "lefttrigger"...
std::string padAxisSourceName(const PadAxisSource& s);
std::optional<PadAxisSource> parsePadAxisSource(std::string_view text);

/// Parses a map file's text. On any error returns nullopt with `error` naming the file, the
/// line when known, and the entry.
std::optional<InputMap> parseInputMap(const std::string& text, const std::string& fileName,
                                      std::string& error);
/// Loads the shipped map (content/input.json, the only place the game's bindings are written);
/// a missing or bad file logs one error and gives an empty map.
InputMap loadInputMap(const std::string& path);
std::string inputMapToJson(const InputMap& map);

/// The player's rebinding file name inside the data directory.
constexpr const char* kRebindingFile = "input_bindings.json";
/// Applies the rebinding file at `path` over `map`. A missing file changes nothing; a bad entry
/// is logged (file, line and entry) and that entry keeps its shipped bindings. Returns the
/// number of entries applied.
int applyRebinding(InputMap& map, const std::string& path);
/// Writes every entry of `current` that differs from `shipped` to `path` (atomically).
bool saveRebinding(const std::string& path, const InputMap& current, const InputMap& shipped,
                   std::string* error = nullptr);

}  // namespace grit::input
