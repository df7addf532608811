// Reading and writing input maps and the player's rebinding file.
#include "engine/input/input_map.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/files.h"
#include "engine/core/json_read.h"
#include "engine/core/log.h"

namespace grit::input {

namespace {

using nlohmann::json;

// Each kind of file carries its own tag, and checkHeader compares it exactly. A rebinding file
// given to parseInputMap, or a shipped map given to applyRebinding, is therefore refused before
// its entries are looked at.
constexpr const char* kMapFormat = "gritline-input-map";
constexpr const char* kRebindFormat = "gritline-input-bindings";
// Shared by both formats and compared for equality, so raising it makes existing shipped maps and
// players' saved rebindings unreadable until they are rewritten or converted.
constexpr int kVersion = 1;

// Expanded from the same list as the Key enum, so a name's position is its Key value and the casts
// in keyName and keyFromName need no lookup table.
const char* const kKeyNames[] = {
#define GRIT_KEY_NAME(e, n) n,
    GRIT_INPUT_KEYS(GRIT_KEY_NAME)
#undef GRIT_KEY_NAME
};
// Kept by hand in MouseButton order: the position of a name is the code stored in a Binding.
const char* const kMouseNames[] = {"left", "right", "middle", "x1", "x2"};
const char* const kPadButtonNames[] = {"a",
                                       "b",
                                       "x",
                                       "y",
                                       "back",
                                       "guide",
                                       "start",
                                       "leftstick",
                                       "rightstick",
                                       "leftshoulder",
                                       "rightshoulder",
                                       "dpad up",
                                       "dpad down",
                                       "dpad left",
                                       "dpad right"};
const char* const kPadAxisNames[] = {"leftx",  "lefty",       "rightx",
                                     "righty", "lefttrigger", "righttrigger"};
// Must follow the order of MouseAxis, because parseAxisFields casts the found index to the enum
// and axisJson indexes with it. MouseAxis has no Count, so the asserts below do not cover this
// table.
const char* const kMouseAxisNames[] = {"none", "x", "y", "wheel"};

// These catch a missing or extra name, but not two names in the wrong order. A swap would still
// compile and silently change what files bind.
static_assert(std::size(kKeyNames) == kKeyCount);
static_assert(std::size(kMouseNames) == kMouseButtonCount);
static_assert(std::size(kPadButtonNames) == kPadButtonCount);
static_assert(std::size(kPadAxisNames) == kPadAxisCount);

// Exact, case-sensitive match that returns the position in the table, or -1. N is deduced from the
// array itself, so a grown table needs no change here.
template <size_t N>
int indexOf(const char* const (&names)[N], std::string_view n) {
    for (size_t i = 0; i < N; ++i)
        if (n == names[i]) return static_cast<int>(i);
    return -1;
}

// Finds the first place where the quoted name appears in the raw text and counts the newlines
// before it. With two newlines ahead of it the result is 3. Returns 0 when the text is not found,
// which where() takes as "line unknown".
int lineOf(const std::string& text, const std::string& name) {
    size_t at = text.find("\"" + name + "\"");
    if (at == std::string::npos) return 0;
    return 1 +
           static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Names from a file as error texts quote them: a hostile name is not copied whole.
std::string cutName(const std::string& name) {
    return name.size() > 40 ? name.substr(0, 40) + "..." : name;
}

// Gives "file:12" when the line is known and just the file name when lineOf returned 0.
std::string where(const std::string& file, int line) {
    return line > 0 ? file + ":" + std::to_string(line) : file;
}

// Builds the whole list aside and assigns `out` only at the end. applyRebinding passes the live
// map's bindings as `out`, so one bad element must leave them as they were. On success the old
// list is replaced, not extended, and an empty array is valid and leaves the control unbound.
bool parseBindingList(const json& j, std::vector<Binding>& out, std::string& why) {
    if (!j.is_array()) {
        why = "expected a list of bindings";
        return false;
    }
    std::vector<Binding> list;
    for (const auto& b : j) {
        if (!b.is_string()) {
            why = "a binding must be a string";
            return false;
        }
        auto parsed = parseBinding(b.get<std::string>());
        if (!parsed) {
            why = "unknown binding \"" + cutName(b.get<std::string>()) + "\"";
            return false;
        }
        list.push_back(*parsed);
    }
    out = std::move(list);
    return true;
}

bool readFloat(const json& j, const char* field, float& out, float lo, float hi, std::string& why) {
    if (!j.is_number()) {
        why = std::string(field) + " must be a number";
        return false;
    }
    float v = j.get<float>();
    // Written as a negated "in range" test so that NaN, for which every comparison is false, is
    // refused as well. Both limits are allowed values.
    if (!(v >= lo && v <= hi)) {
        why = std::string(field) + " out of range";
        return false;
    }
    out = v;
    return true;
}

// Applies the fields present in `j` onto `axis`; unknown fields are an error.
bool parseAxisFields(const json& j, AxisDef& axis, std::string& why) {
    if (!j.is_object()) {
        why = "an axis must be an object";
        return false;
    }
    // Works on a copy, so a fault in a later field also drops the earlier ones. Fields absent from
    // `j` keep what the caller put in `axis`: the AxisDef defaults in parseInputMap, the current
    // map's values in applyRebinding. The name is carried along by the copy.
    AxisDef a = axis;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const json& v = it.value();
        if (k == "positive") {
            if (!parseBindingList(v, a.positive, why)) return false;
        } else if (k == "negative") {
            if (!parseBindingList(v, a.negative, why)) return false;
        } else if (k == "mouse") {
            // A value that is not a string becomes -1 too, so it shares the error below and
            // get<std::string>() is not called on the wrong type, which would throw.
            int m = v.is_string() ? indexOf(kMouseAxisNames, v.get<std::string>()) : -1;
            if (m < 0) {
                why = "mouse must be \"x\", \"y\", \"wheel\" or \"none\"";
                return false;
            }
            a.mouse = static_cast<MouseAxis>(m);
        } else if (k == "pad") {
            if (!v.is_array()) {
                why = "pad must be a list of pad axes";
                return false;
            }
            std::vector<PadAxisSource> pad;
            for (const auto& p : v) {
                auto s = p.is_string() ? parsePadAxisSource(p.get<std::string>()) : std::nullopt;
                if (!s) {
                    why = "unknown pad axis: " + describeJson(p);
                    return false;
                }
                pad.push_back(*s);
            }
            a.pad = std::move(pad);
        } else if (k == "gravity") {
            if (!readFloat(v, "gravity", a.gravity, 0, 1e6f, why)) return false;
        } else if (k == "sensitivity") {
            if (!readFloat(v, "sensitivity", a.sensitivity, 0, 1e6f, why)) return false;
        } else if (k == "deadZone") {
            // The limit stays below 1 so that some stick travel is left beyond the dead zone.
            if (!readFloat(v, "deadZone", a.deadZone, 0, 0.99f, why)) return false;
        } else if (k == "snap") {
            if (!v.is_boolean()) {
                why = "snap must be true or false";
                return false;
            }
            a.snap = v.get<bool>();
        } else {
            why = "unknown field \"" + cutName(k) + "\"";
            return false;
        }
    }
    axis = std::move(a);
    return true;
}

using ojson = nlohmann::ordered_json;

// Floats as the short decimal a person would write (0.15, not 0.15000000596...).
double tidy(float v) {
    // %g keeps six significant digits: the float nearest 0.15 prints as "0.15", and reading that
    // back gives the double that the JSON writer prints as 0.15. The longest text %g makes from a
    // float fits well within the buffer.
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%g", static_cast<double>(v));
    return std::strtod(buf, nullptr);
}

ojson bindingsJson(const std::vector<Binding>& list) {
    ojson out = ojson::array();
    for (const auto& b : list)
        out.push_back(bindingName(b));
    return out;
}

// Writes every field that parseAxisFields accepts, so reading the object back does not depend on
// defaults. The name is left out because callers use it as the object's key. A new AxisDef field
// has to be added here, in parseAxisFields and in sameAxis.
ojson axisJson(const AxisDef& a) {
    ojson o;
    o["positive"] = bindingsJson(a.positive);
    o["negative"] = bindingsJson(a.negative);
    o["mouse"] = kMouseAxisNames[static_cast<int>(a.mouse)];
    ojson pad = ojson::array();
    for (const auto& p : a.pad)
        pad.push_back(padAxisSourceName(p));
    o["pad"] = pad;
    o["gravity"] = tidy(a.gravity);
    o["sensitivity"] = tidy(a.sensitivity);
    o["deadZone"] = tidy(a.deadZone);
    o["snap"] = a.snap;
    return o;
}

// Compares everything but the name, since saveRebinding has already matched the two axes by name.
// A field missing here would let a change to it go unsaved. Lists compare in order, so reordered
// bindings count as different.
bool sameAxis(const AxisDef& a, const AxisDef& b) {
    return a.positive == b.positive && a.negative == b.negative && a.mouse == b.mouse &&
           a.pad == b.pad && a.gravity == b.gravity && a.sensitivity == b.sensitivity &&
           a.deadZone == b.deadZone && a.snap == b.snap;
}

// An input file nests five levels ("axes" / name / "pad" / entry); deeper was not written by us.
constexpr int kMaxDepth = 8;

// Parses text to JSON; any fault (syntax, a number out of range, nesting) names the file and
// the line or the JSON path.
std::optional<json> parseJson(const std::string& text, const std::string& file,
                              std::string& error) {
    return parseJsonBounded(text, file, error, kMaxDepth);
}

// Success also proves that the root is an object, because member() finds nothing in any other
// type. Both callers depend on this when they go on to call it.key() on the root's entries.
bool checkHeader(const json& j, const char* format, const std::string& file, std::string& error) {
    auto member = [&](const char* key) -> const json* {
        auto it = j.is_object() ? j.find(key) : j.end();
        return it == j.end() ? nullptr : &*it;
    };
    const json* f = member("format");
    // The order of the tests matters: get_ref throws on a value of another type, so the string
    // check has to come first.
    if (!f || !f->is_string() || f->get_ref<const std::string&>() != format) {
        error = file + ": not an input file (expected \"format\": \"" + format + "\")";
        return false;
    }
    const json* v = member("version");
    // Only an integer passes; 1.0 is stored as a float and is refused even though it equals 1.
    if (!v || !v->is_number_integer() || *v != kVersion) {
        error = file + ": unsupported version " +
                (!v               ? "(none)"
                 : v->is_number() ? v->dump()
                                  : describeJson(*v)) +
                " (this build reads version " + std::to_string(kVersion) + ")";
        return false;
    }
    return true;
}

}  // namespace

// Linear search where the first match wins. The pointer refers to an element of the vector, so
// adding or removing buttons can leave it dangling.
const ButtonDef* InputMap::button(std::string_view name) const {
    for (const auto& b : buttons)
        if (b.name == name) return &b;
    return nullptr;
}
const AxisDef* InputMap::axis(std::string_view name) const {
    for (const auto& a : axes)
        if (a.name == name) return &a;
    return nullptr;
}
ButtonDef* InputMap::button(std::string_view name) {
    // Reuses the const search. Casting const away is valid because this overload can only be
    // called on a map that is not const.
    return const_cast<ButtonDef*>(static_cast<const InputMap*>(this)->button(name));
}
AxisDef* InputMap::axis(std::string_view name) {
    return const_cast<AxisDef*>(static_cast<const InputMap*>(this)->axis(name));
}

const char* keyName(Key k) {
    auto i = static_cast<size_t>(k);
    // The bound check covers Key::Count and codes from outside the enum, which read as "none".
    return i < std::size(kKeyNames) ? kKeyNames[i] : "none";
}

std::optional<Key> keyFromName(std::string_view name) {
    int i = indexOf(kKeyNames, name);
    // Zero is refused along with -1: index 0 is "none", a placeholder and not a key that can be
    // bound.
    if (i <= 0) return std::nullopt;
    return static_cast<Key>(i);
}

std::string bindingName(const Binding& b) {
    switch (b.device) {
        case Binding::Device::Key:
            return keyName(static_cast<Key>(b.code));
        case Binding::Device::Mouse:
            // Codes outside the table give "?", which parseBinding does not accept, so such a
            // binding cannot be read back from a file.
            return std::string("mouse ") + (b.code < kMouseButtonCount ? kMouseNames[b.code] : "?");
        case Binding::Device::Pad:
            return std::string("pad ") + (b.code < kPadButtonCount ? kPadButtonNames[b.code] : "?");
    }
    return "?";
}

// The prefix chooses the device and text without one is a key name. No key name starts with "mouse
// " or "pad ", so testing these first hides no key. For example, "pad dpad up" loses its first 4
// characters, and "dpad up" is found at index 11, PadButton::DpadUp.
std::optional<Binding> parseBinding(std::string_view text) {
    if (text.starts_with("mouse ")) {
        int i = indexOf(kMouseNames, text.substr(6));
        if (i < 0) return std::nullopt;
        return Binding{Binding::Device::Mouse, static_cast<uint16_t>(i)};
    }
    if (text.starts_with("pad ")) {
        int i = indexOf(kPadButtonNames, text.substr(4));
        if (i < 0) return std::nullopt;
        return Binding{Binding::Device::Pad, static_cast<uint16_t>(i)};
    }
    auto k = keyFromName(text);
    if (!k) return std::nullopt;
    return Binding{Binding::Device::Key, static_cast<uint16_t>(*k)};
}

// Only the sign of `scale` is written, so a scale other than 1 or -1 reads back as one of those.
// The axis must be a real one and not Count, as it indexes the table directly.
std::string padAxisSourceName(const PadAxisSource& s) {
    return std::string(s.scale < 0 ? "-" : "") + kPadAxisNames[static_cast<int>(s.axis)];
}

// "-lefty" gives scale -1 and then finds "lefty" at index 1. A lone "-" leaves empty text, which
// matches no axis.
std::optional<PadAxisSource> parsePadAxisSource(std::string_view text) {
    float scale = 1;
    if (text.starts_with("-")) {
        scale = -1;
        text.remove_prefix(1);
    }
    int i = indexOf(kPadAxisNames, text);
    if (i < 0) return std::nullopt;
    return PadAxisSource{static_cast<PadAxis>(i), scale};
}

std::optional<InputMap> parseInputMap(const std::string& text, const std::string& file,
                                      std::string& error) {
    auto j = parseJson(text, file, error);
    if (!j || !checkHeader(*j, kMapFormat, file, error)) return std::nullopt;
    InputMap map;
    // All top-level keys are checked before any entry is read, so the loops below can rely on
    // "buttons" and "axes" being objects when present. A misspelt section is an error here and not
    // a silently missing set of controls.
    for (auto it = j->begin(); it != j->end(); ++it) {
        const std::string& k = it.key();
        if (k == "format" || k == "version") continue;
        if (k != "buttons" && k != "axes") {
            error = where(file, lineOf(text, k)) + ": unknown section \"" + cutName(k) + "\"";
            return std::nullopt;
        }
        if (!it.value().is_object()) {
            error = where(file, lineOf(text, k)) + ": \"" + cutName(k) + "\" must be an object";
            return std::nullopt;
        }
    }
    std::string why;
    if (j->contains("buttons")) {
        // nlohmann's default json keeps object keys sorted, so buttons, and axes below, enter the
        // map in name order and not in file order.
        for (auto it = (*j)["buttons"].begin(); it != (*j)["buttons"].end(); ++it) {
            ButtonDef b{it.key(), {}};
            if (!parseBindingList(it.value(), b.bindings, why)) {
                error = where(file, lineOf(text, it.key())) + ": button \"" + cutName(it.key()) +
                        "\": " + why;
                return std::nullopt;
            }
            map.buttons.push_back(std::move(b));
        }
    }
    if (j->contains("axes")) {
        for (auto it = (*j)["axes"].begin(); it != (*j)["axes"].end(); ++it) {
            // Starts from the AxisDef defaults, so an axis that omits "gravity" gets 3 and one
            // that omits "snap" gets true.
            AxisDef a;
            a.name = it.key();
            if (!parseAxisFields(it.value(), a, why)) {
                error = where(file, lineOf(text, it.key())) + ": axis \"" + cutName(it.key()) +
                        "\": " + why;
                return std::nullopt;
            }
            map.axes.push_back(std::move(a));
        }
    }
    return map;
}

InputMap loadInputMap(const std::string& path) {
    std::string error;
    std::optional<std::string> text = files::readFile(path, files::FileKind::Settings, &error);
    if (!text) {
        log::error("input map " + error + "; no controls are bound");
        return {};
    }
    auto map = parseInputMap(*text, path, error);
    if (!map) {
        log::error("input map " + error + "; no controls are bound");
        return {};
    }
    return *map;
}

// The header matches what checkHeader expects, so parseInputMap can read the text back. The
// ordered JSON type keeps keys in insertion order, which puts the header first and the entries in
// map order.
std::string inputMapToJson(const InputMap& map) {
    ojson j;
    j["format"] = kMapFormat;
    j["version"] = kVersion;
    // Set up front so that a map without buttons still writes an empty object. "axes" below is
    // treated the same way.
    j["buttons"] = ojson::object();
    for (const auto& b : map.buttons)
        j["buttons"][b.name] = bindingsJson(b.bindings);
    j["axes"] = ojson::object();
    for (const auto& a : map.axes)
        j["axes"][a.name] = axisJson(a);
    return j.dump(2) + "\n";
}

int applyRebinding(InputMap& map, const std::string& path) {
    // No file is the normal case (nothing rebound yet) and stays silent.
    if (!files::exists(path)) return 0;
    std::string error;
    std::optional<std::string> read = files::readFile(path, files::FileKind::Settings, &error);
    if (!read) {
        log::error("input rebinding " + error + "; keeping the shipped bindings");
        return 0;
    }
    const std::string& text = *read;
    auto j = parseJson(text, path, error);
    if (!j || !checkHeader(*j, kRebindFormat, path, error)) {
        log::error("input rebinding " + error + "; keeping the shipped bindings");
        return 0;
    }
    int applied = 0, refused = 0;
    std::string why;
    // A file of thousands of bad entries is reported in a few lines, not searched and logged
    // entry by entry.
    constexpr int kReported = 10;
    // Counts every refusal but logs only the first ten, and returns before lineOf scans the text
    // again. With 25 bad entries there are 10 detailed lines, then one line after the loop saying
    // 15 more.
    auto bad = [&](const std::string& entry, const std::string& reason) {
        if (++refused > kReported) return;
        log::error("input rebinding " + where(path, lineOf(text, entry)) + ": entry \"" +
                   cutName(entry) + "\": " + reason + "; keeping its shipped bindings");
    };
    for (auto it = j->begin(); it != j->end(); ++it) {
        const std::string& section = it.key();
        if (section == "format" || section == "version") continue;
        // A known section whose value is not an object is refused here as one entry. The loop goes
        // on, so the other section still applies.
        if ((section != "buttons" && section != "axes") || !it.value().is_object()) {
            bad(section, "unknown section");
            continue;
        }
        for (auto e = it.value().begin(); e != it.value().end(); ++e) {
            if (section == "buttons") {
                // Entries are looked up and never added: a rebinding file can only change buttons
                // and axes the map already has.
                ButtonDef* b = map.button(e.key());
                if (!b) {
                    bad(e.key(), "no such button");
                } else if (!parseBindingList(e.value(), b->bindings, why)) {
                    bad(e.key(), why);
                } else {
                    ++applied;
                }
            } else {
                AxisDef* a = map.axis(e.key());
                if (!a) {
                    // Unlike a button, whose list is replaced whole, an axis is merged field by
                    // field: an entry holding only "gravity" leaves its keys, pad axes and other
                    // settings alone.
                    bad(e.key(), "no such axis");
                } else if (!parseAxisFields(e.value(), *a, why)) {
                    bad(e.key(), why);
                } else {
                    ++applied;
                }
            }
        }
    }
    if (refused > kReported)
        log::error("input rebinding " + path + ": " + std::to_string(refused - kReported) +
                   " more bad entries; they keep their shipped bindings");
    // Counts entries, not single bindings: a button given three keys adds one. An entry that
    // repeats the shipped values counts too.
    return applied;
}

bool saveRebinding(const std::string& path, const InputMap& current, const InputMap& shipped,
                   std::string* error) {
    ojson j;
    j["format"] = kRebindFormat;
    j["version"] = kVersion;
    j["buttons"] = ojson::object();
    j["axes"] = ojson::object();
    for (const auto& b : current.buttons) {
        const ButtonDef* s = shipped.button(b.name);
        // Saving only the differences lets untouched buttons follow later changes to the shipped
        // map. An entry the shipped map lacks is written as well.
        if (!s || s->bindings != b.bindings) j["buttons"][b.name] = bindingsJson(b.bindings);
    }
    for (const auto& a : current.axes) {
        const AxisDef* s = shipped.axis(a.name);
        // One changed field writes the whole axis, so all its settings are then fixed by the
        // player's file, including those that still equal the shipped ones.
        if (!s || !sameAxis(*s, a)) j["axes"][a.name] = axisJson(a);
    }
    // With nothing changed the file is still written, holding the header and two empty sections.
    // This replaces earlier rebindings, so a reset to the shipped controls persists.
    return files::writeTextAtomic(path, j.dump(2) + "\n", error);
}

}  // namespace grit::input
