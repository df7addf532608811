// Reading and validating animation controller assets.
#include "engine/anim/controller.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/json_read.h"

namespace grit {

// Turns controller JSON into a ControllerAsset, checking it entry by entry and stopping at the
// first fault. parseControllerText parses the text and passes the result to parseController, which
// runs one Parser over the parameters and then over each layer in file order. That order matters,
// because conditions, blend trees and speed settings name parameters that are resolved to indices
// through the asset being filled. Within a layer, the state names are gathered before any state is
// read, so transitions can point forwards. Clips come from the caller's ClipSource, and a failure
// anywhere gives a null result with the fault in `error`.
const char* animParamTypeName(AnimParamType t) {
    switch (t) {
        case AnimParamType::Float:
            return "float";
        case AnimParamType::Int:
            return "int";
        case AnimParamType::Bool:
            return "bool";
        case AnimParamType::Trigger:
            return "trigger";
    }
    return "?";
}

// Linear search that returns the index of the first match, or -1. State names are unique within a
// parsed layer, so the first match is the only one. The layer reader uses this for 'defaultState'
// once the states are in place.
int LayerDef::findState(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Looks the name up in the map that the parameter reader fills alongside the vector, so the result
// indexes `parameters` directly. The view is copied into a std::string because the map is keyed by
// that type.
int ControllerAsset::findParameter(std::string_view n) const {
    auto it = parameterIndex.find(std::string(n));
    return it == parameterIndex.end() ? -1 : it->second;
}

namespace {

using nlohmann::json;

// A text entry; `fallback` when absent, "" when present but not text (callers then fail).
std::string textOr(const json& j, const char* key, const std::string& fallback) {
    // The key is tested before indexing because operator[] on a const json object has no defined
    // result for a missing key. The other readers here keep the same order.
    if (!j.contains(key)) return fallback;
    return j[key].is_string() ? j[key].get<std::string>() : std::string();
}

// Collects the first fault with its place; every reader returns false once it is set.
struct Parser {
    // The members are references, so a Parser must not outlive the arguments and the asset it was
    // built from.
    const std::string& asset;
    // May hold no function, in which case every clip lookup fails as "not found".
    const ClipSource& clips;
    std::string& error;
    // Filled as parsing goes on and also read back: param() looks names up in it, so the
    // parameters must be complete before any layer is read.
    ControllerAsset& out;

    // Returns false so that a reader can report and leave in one statement. Each call overwrites
    // `error`, so the first fault survives only because callers stop as soon as a reader fails.
    bool fail(const std::string& where, const std::string& what) {
        error = asset + ": " + where + ": " + what;
        return false;
    }
    // Leaves `v` untouched on failure. Integers and fractions both pass, and the limit is
    // inclusive: 1000000 is accepted and 1000001 is refused.
    static bool number(const json& j, float& v) {
        // The range is tested as a double, before narrowing, so the later cast to float cannot
        // overflow.
        if (!j.is_number()) return false;
        double d = j.get<double>();
        // Thresholds, positions and times of a sane controller stay well inside this.
        if (!std::isfinite(d) || std::fabs(d) > 1e6) return false;
        v = static_cast<float>(d);
        return true;
    }
    // Refuses any key outside the list, so a misspelt optional entry such as "offest" is reported
    // rather than silently leaving the default in force. Callers check that `j` is an object
    // first.
    bool onlyKeys(const json& j, std::initializer_list<const char*> keys,
                  const std::string& where) {
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::none_of(keys.begin(), keys.end(),
                             [&](const char* k) { return it.key() == k; }))
                return fail(where, "unknown entry '" + it.key() + "'");
        return true;
    }
    // An absent key counts as success and leaves `v` as it was, so the defaults in the struct
    // definitions apply.
    bool optNumber(const json& j, const char* key, float& v, const std::string& where) {
        if (!j.contains(key)) return true;
        if (!number(j[key], v)) return fail(where, std::string("'") + key + "' must be a number");
        return true;
    }
    bool optBool(const json& j, const char* key, bool& v, const std::string& where) {
        if (!j.contains(key)) return true;
        if (!j[key].is_boolean())
            return fail(where, std::string("'") + key + "' must be true or false");
        v = j[key].get<bool>();
        return true;
    }
    // Resolves a parameter name to its index. On failure it returns -1 with `error` already set,
    // so callers only test for a negative result and return false. An absent entry arrives here as
    // a null json and fails the string test.
    int param(const json& j, const std::string& where, const char* what) {
        if (!j.is_string()) {
            fail(where, std::string(what) + " must name a parameter");
            return -1;
        }
        int p = out.findParameter(j.get<std::string>());
        if (p < 0) fail(where, "no parameter '" + j.get<std::string>() + "'");
        return p;
    }

    // Fills `parameters` and `parameterIndex` together. A failure part way leaves earlier entries
    // in the asset, which does no harm because parseController then drops it.
    bool parameters(const json& j) {
        if (!j.is_array()) return fail("parameters", "must be a list");
        for (size_t i = 0; i < j.size(); ++i) {
            std::string where = "parameters[" + std::to_string(i) + "]";
            const json& p = j[i];
            // The tests run left to right: the object check guards the lookup, and the string
            // check guards get<std::string>(), which throws on another type.
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
                p["name"].get<std::string>().empty())
                return fail(where, "needs a 'name'");
            AnimParamDef d;
            d.name = p["name"].get<std::string>();
            where += " (" + d.name + ")";
            if (!onlyKeys(p, {"name", "type", "default"}, where)) return false;
            // 'type' is required: a missing or non-text value becomes "", matches no branch and
            // ends in the error.
            std::string type = textOr(p, "type", "");
            if (type == "float")
                d.type = AnimParamType::Float;
            else if (type == "int")
                d.type = AnimParamType::Int;
            else if (type == "bool")
                d.type = AnimParamType::Bool;
            else if (type == "trigger")
                d.type = AnimParamType::Trigger;
            else
                return fail(where, "'type' must be float, int, bool or trigger");
            if (p.contains("default")) {
                const json& v = p["default"];
                bool ok = true;
                switch (d.type) {
                    case AnimParamType::Float:
                        ok = number(v, d.defaultFloat);
                        break;
                    case AnimParamType::Int:
                        ok = v.is_number_integer();
                        if (ok) d.defaultInt = v.get<int>();
                        break;
                    case AnimParamType::Bool:
                        ok = v.is_boolean();
                        if (ok) d.defaultBool = v.get<bool>();
                        break;
                    // A trigger takes no 'default' at all, so even `false` is refused.
                    case AnimParamType::Trigger:
                        ok = false;
                        break;
                }
                if (!ok) return fail(where, "'default' does not suit the type");
            }
            // Checked before the insert, since assigning through operator[] would silently
            // redirect the name to the later parameter.
            if (out.parameterIndex.count(d.name)) return fail(where, "declared twice");
            // The size before the push is the index the new entry will get: the third parameter is
            // stored under 2. This line must stay ahead of the push_back, which also moves
            // `d.name` away.
            out.parameterIndex[d.name] = static_cast<int>(out.parameters.size());
            out.parameters.push_back(std::move(d));
        }
        return true;
    }

    // Loads one clip through the caller's source. On success `c` is never null, and motion()
    // relies on that when it reads the first child's loop flag.
    bool clip(const json& j, const std::string& where, std::shared_ptr<const Clip>& c) {
        if (!j.is_string() || j.get<std::string>().empty())
            return fail(where, "'clip' must be a content path");
        std::string why;
        // Calling an empty std::function throws, so a missing source is turned into a null clip
        // and reported below like a failed load.
        c = clips ? clips(j.get<std::string>(), why) : nullptr;
        if (!c)
            return fail(where, "clip '" + j.get<std::string>() +
                                   "' failed: " + (why.empty() ? "not found" : why));
        return true;
    }

    // Reads what a state plays. A plain clip becomes a single child, so code using a MotionDef
    // finds at least one child with a loaded clip whatever the kind.
    bool motion(const json& s, const std::string& where, MotionDef& m) {
        // Each contains() yields a bool that adds as 0 or 1. A state with both 'clip' and
        // 'blend1d' sums to 2 and one with neither sums to 0, and both are refused.
        int kinds = s.contains("clip") + s.contains("blend1d") + s.contains("blend2d");
        if (kinds != 1) return fail(where, "needs exactly one of 'clip', 'blend1d', 'blend2d'");
        if (s.contains("clip")) {
            m.kind = MotionDef::Kind::Clip;
            MotionChild c;
            if (!clip(s["clip"], where, c.clip)) return false;
            m.children.push_back(c);
        } else {
            bool twoD = s.contains("blend2d");
            const json& b = twoD ? s["blend2d"] : s["blend1d"];
            std::string w = where + (twoD ? ".blend2d" : ".blend1d");
            if (!b.is_object()) return fail(w, "must be an object");
            m.kind = twoD ? MotionDef::Kind::Blend2D : MotionDef::Kind::Blend1D;
            if (twoD) {
                if (!onlyKeys(b, {"x", "y", "children"}, w)) return false;
                // value() supplies a null json when the key is missing, so param() reports an
                // absent axis with the same message as a wrongly typed one. value() throws on
                // anything but an object, hence the is_object test above.
                if ((m.parameterX = param(b.value("x", json()), w, "'x'")) < 0) return false;
                if ((m.parameterY = param(b.value("y", json()), w, "'y'")) < 0) return false;
            } else {
                if (!onlyKeys(b, {"parameter", "children"}, w)) return false;
                if ((m.parameterX = param(b.value("parameter", json()), w, "'parameter'")) < 0)
                    return false;
            }
            // A 1-D blend leaves parameterY at -1, which the loop skips. For a 2-D blend both axes
            // are checked.
            for (int p : {m.parameterX, m.parameterY}) {
                if (p < 0) continue;
                auto t = out.parameters[static_cast<size_t>(p)].type;
                if (t != AnimParamType::Float && t != AnimParamType::Int)
                    return fail(w, "blend parameter '" +
                                       out.parameters[static_cast<size_t>(p)].name +
                                       "' must be float or int");
            }
            const json& kids = b.value("children", json());
            // An empty list is refused here because the code after the branches calls front() on
            // the children.
            if (!kids.is_array() || kids.empty()) return fail(w, "needs a list of 'children'");
            if (kids.size() > 16) return fail(w, "takes at most 16 children");
            for (size_t i = 0; i < kids.size(); ++i) {
                std::string cw = w + ".children[" + std::to_string(i) + "]";
                const json& k = kids[i];
                if (!k.is_object()) return fail(cw, "must be an object");
                if (!onlyKeys(k, {"clip", "threshold", "position"}, cw)) return false;
                MotionChild c;
                if (!clip(k.value("clip", json()), cw, c.clip)) return false;
                if (twoD) {
                    const json& p = k.value("position", json());
                    if (!p.is_array() || p.size() != 2 || !number(p[0], c.position.x) ||
                        !number(p[1], c.position.y))
                        return fail(cw, "'position' must be [x, y]");
                    // Compares with every child already accepted. The limit is on squared
                    // distance, so positions closer than 0.0001 clash: (0, 0) and (0.00005, 0)
                    // give 2.5e-9, below 1e-8, and are refused.
                    for (const auto& o : m.children)
                        if ((o.position - c.position).lengthSquared() < 1e-8f)
                            return fail(cw, "two children share a position");
                } else if (!k.contains("threshold") || !number(k["threshold"], c.threshold)) {
                    return fail(cw, "'threshold' must be a number");
                }
                m.children.push_back(c);
            }
            // Children may be listed in any order in the file, but MotionDef promises 1-D children
            // sorted by threshold. The stable sort keeps file order between equal thresholds,
            // which are allowed.
            if (!twoD)
                std::stable_sort(m.children.begin(), m.children.end(),
                                 [](const MotionChild& a, const MotionChild& b) {
                                     return a.threshold < b.threshold;
                                 });
        }
        // One child decides looping for the whole motion. Since this runs after the sort, in a 1-D
        // blend it is the child with the lowest threshold: with 2, 0, 1 in the file, the clip at 0
        // decides.
        m.loop = m.children.front().clip->loop;
        return true;
    }

    // Reads one condition and checks that its operator suits the parameter's type, so a parsed
    // condition always pairs a valid index with a fitting operator. `out_` is the condition being
    // filled, while `out` is the asset.
    bool condition(const json& c, const std::string& where, TransitionCondition& out_) {
        if (!c.is_object()) return fail(where, "must be an object");
        if (!onlyKeys(c, {"parameter", "op", "value"}, where)) return false;
        if ((out_.parameter = param(c.value("parameter", json()), where, "'parameter'")) < 0)
            return false;
        const AnimParamDef& p = out.parameters[static_cast<size_t>(out_.parameter)];
        // Bools and triggers may leave out 'op' and get "if". Numeric parameters must state one,
        // and this check gives them a clearer message than the default "if" being refused further
        // down.
        bool flag = p.type == AnimParamType::Bool || p.type == AnimParamType::Trigger;
        if (!flag && !c.contains("op"))
            return fail(where, std::string("needs an 'op' for ") + animParamTypeName(p.type) +
                                   " '" + p.name + "'");
        // An 'op' that is present but not text comes back as "", not "if", so it falls through to
        // the error.
        std::string op = textOr(c, "op", "if");
        if (op == "if")
            out_.op = ConditionOp::If;
        else if (op == "ifNot")
            out_.op = ConditionOp::IfNot;
        else if (op == "greater")
            out_.op = ConditionOp::Greater;
        else if (op == "less")
            out_.op = ConditionOp::Less;
        else if (op == "equals")
            out_.op = ConditionOp::Equals;
        else if (op == "notEqual")
            out_.op = ConditionOp::NotEqual;
        else
            return fail(where, "'op' must be if, ifNot, greater, less, equals or notEqual");
        bool ok = false;
        switch (p.type) {
            case AnimParamType::Trigger:
                ok = out_.op == ConditionOp::If;
                break;
            case AnimParamType::Bool:
                ok = out_.op == ConditionOp::If || out_.op == ConditionOp::IfNot;
                break;
            // Floats take only the two ordered comparisons; equality is kept for ints. So "equals"
            // with value 2 is accepted on an int parameter and refused on a float one.
            case AnimParamType::Float:
                ok = out_.op == ConditionOp::Greater || out_.op == ConditionOp::Less;
                break;
            case AnimParamType::Int:
                ok = out_.op != ConditionOp::If && out_.op != ConditionOp::IfNot;
                break;
        }
        if (!ok)
            return fail(where, "'" + op + "' does not apply to " + animParamTypeName(p.type) +
                                   " '" + p.name + "'");
        // Only comparisons need a 'value'. For "if" and "ifNot" the threshold stays at its default
        // of 0.
        if (out_.op != ConditionOp::If && out_.op != ConditionOp::IfNot) {
            if (!c.contains("value") || !number(c["value"], out_.threshold))
                return fail(where, "needs a numeric 'value'");
        }
        return true;
    }

    // Reads one transition, for a state or, with `anyState` set, for the layer's any-state list.
    // Targets are looked up in `names` because `layer.states` is still being filled at this point;
    // `layer` serves only for the message.
    bool transition(const json& t, const std::string& where, const LayerDef& layer,
                    const std::vector<std::string>& names, TransitionDef& d, bool anyState) {
        if (!t.is_object()) return fail(where, "must be an object");
        if (!onlyKeys(t,
                      {"to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"},
                      where))
            return false;
        if (!t.contains("to") || !t["to"].is_string()) return fail(where, "needs 'to'");
        std::string to = t["to"].get<std::string>();
        auto it = std::find(names.begin(), names.end(), to);
        if (it == names.end())
            return fail(where, "no state '" + to + "' in layer '" + layer.name + "'");
        // The position in `names` equals the index in the finished `states` vector, as both follow
        // file order. With states idle, walk, run, a target of "run" gives 2 even while idle is
        // being read.
        d.target = static_cast<int>(it - names.begin());
        if (t.contains("conditions")) {
            const json& cs = t["conditions"];
            if (!cs.is_array()) return fail(where, "'conditions' must be a list");
            for (size_t i = 0; i < cs.size(); ++i) {
                TransitionCondition c;
                if (!condition(cs[i], where + ".conditions[" + std::to_string(i) + "]", c))
                    return false;
                d.conditions.push_back(c);
            }
        }
        if (t.contains("exitTime")) {
            // Exit time is measured on the source state, and an any-state transition has no single
            // source.
            if (anyState) return fail(where, "any-state transitions take no exit time");
            // There is no upper bound of 1, so a value such as 2.5 is accepted.
            if (!number(t["exitTime"], d.exitTime) || d.exitTime < 0)
                return fail(where, "'exitTime' must be a normalised time of 0 or more");
            d.hasExitTime = true;
        }
        if (!optNumber(t, "duration", d.duration, where)) return false;
        if (!optNumber(t, "offset", d.offset, where)) return false;
        if (!optBool(t, "canTransitionToSelf", d.canTransitionToSelf, where)) return false;
        if (d.duration < 0) return fail(where, "'duration' cannot be negative");
        // An empty 'conditions' list counts the same as none. This test must follow the exit time
        // reading, which sets hasExitTime.
        if (d.conditions.empty() && !d.hasExitTime)
            return fail(where, "needs conditions or an exit time (it would fire every frame)");
        return true;
    }

    // Wraps the list in a minimal clip document so that state events get the same checks as clip
    // events. Only the events are taken from the result, and the one-off clip is then released.
    bool events(const json& j, const std::string& where, std::vector<AnimEvent>& out_) {
        // Same form as a clip's events; borrow the clip reader through a one-off clip.
        json c = {{"format", "gritline-clip"}, {"length", 1}, {"events", j}};
        std::string why;
        auto clip = parseClip(c, "", why);
        // With an empty asset name the message starts with ": ", as in ": events[0]: fault".
        // Cutting after the first ": " leaves "events[0]: fault", to which fail() adds the real
        // asset and place.
        if (!clip)
            return fail(where,
                        why.substr(why.find(": ") == std::string::npos ? 0 : why.find(": ") + 2));
        out_ = clip->events;
        return true;
    }

    // Builds the layer in a local and appends it only at the end, so `out.layers` holds only
    // layers that passed every check.
    bool layer(const json& j, size_t index) {
        LayerDef l;
        std::string where = "layers[" + std::to_string(index) + "]";
        if (!j.is_object()) return fail(where, "must be an object");
        if (j.contains("name") && !j["name"].is_string()) return fail(where, "'name' must be text");
        l.name = textOr(j, "name", "Layer " + std::to_string(index));
        where += " (" + l.name + ")";
        if (!onlyKeys(j,
                      {"name", "weight", "blending", "mask", "ikPass", "defaultState", "states",
                       "anyState"},
                      where))
            return false;
        if (!optNumber(j, "weight", l.weight, where)) return false;
        // An out-of-range weight is pulled in rather than refused: 1.5 becomes 1 and -0.2 becomes
        // 0.
        l.weight = std::clamp(l.weight, 0.0f, 1.0f);
        std::string blending = textOr(j, "blending", "override");
        if (blending == "override")
            l.blending = LayerBlending::Override;
        else if (blending == "additive")
            l.blending = LayerBlending::Additive;
        else
            return fail(where, "'blending' must be override or additive");
        if (!optBool(j, "ikPass", l.ikPass, where)) return false;
        // No 'mask' means the layer drives every bone, while an empty list means none, because the
        // array starts all false and only named bones are switched on.
        if (j.contains("mask")) {
            const json& m = j["mask"];
            if (!m.is_array()) return fail(where, "'mask' must be a list of bone names");
            for (const auto& b : m) {
                auto bone =
                    b.is_string() ? humanoidBoneFromName(b.get<std::string>()) : std::nullopt;
                if (!bone) return fail(where + ".mask", "unknown humanoid bone " + b.dump());
                l.mask[static_cast<size_t>(*bone)] = true;
            }
        } else {
            l.mask.fill(true);
        }
        const json& states = j.value("states", json());
        if (!states.is_array() || states.empty()) return fail(where, "needs a list of 'states'");
        // First pass over the states: it collects the names alone, so that a transition in the
        // first state can target the last. It also refuses duplicates, which would make a target
        // name ambiguous.
        std::vector<std::string> names;
        for (size_t i = 0; i < states.size(); ++i) {
            const json& s = states[i];
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
                return fail(where + ".states[" + std::to_string(i) + "]", "needs a 'name'");
            std::string n = s["name"].get<std::string>();
            if (std::find(names.begin(), names.end(), n) != names.end())
                return fail(where + ".states[" + std::to_string(i) + "]",
                            "state '" + n + "' declared twice");
            names.push_back(n);
        }
        // Second pass: reads each state in full. Names are known to be present and to be text by
        // now, so they are taken from the list by index.
        for (size_t i = 0; i < states.size(); ++i) {
            const json& s = states[i];
            StateDef st;
            st.name = names[i];
            std::string sw = where + ".states[" + std::to_string(i) + "] (" + st.name + ")";
            if (!onlyKeys(s,
                          {"name", "clip", "blend1d", "blend2d", "speed", "speedParameter",
                           "transitions", "events"},
                          sw))
                return false;
            if (!motion(s, sw, st.motion)) return false;
            if (!optNumber(s, "speed", st.speed, sw)) return false;
            if (s.contains("speedParameter")) {
                if ((st.speedParameter = param(s["speedParameter"], sw, "'speedParameter'")) < 0)
                    return false;
                // Stricter than blend parameters, which may also be int.
                if (out.parameters[static_cast<size_t>(st.speedParameter)].type !=
                    AnimParamType::Float)
                    return fail(sw, "'speedParameter' must be a float parameter");
            }
            if (s.contains("events") && !events(s["events"], sw + ".events", st.events))
                return false;
            if (s.contains("transitions")) {
                const json& ts = s["transitions"];
                if (!ts.is_array()) return fail(sw, "'transitions' must be a list");
                for (size_t k = 0; k < ts.size(); ++k) {
                    TransitionDef d;
                    // Passing false marks an ordinary state transition, which is allowed an exit
                    // time.
                    if (!transition(ts[k], sw + ".transitions[" + std::to_string(k) + "]", l, names,
                                    d, false))
                        return false;
                    st.transitions.push_back(std::move(d));
                }
            }
            l.states.push_back(std::move(st));
        }
        if (j.contains("anyState")) {
            const json& ts = j["anyState"];
            if (!ts.is_array()) return fail(where, "'anyState' must be a list");
            for (size_t k = 0; k < ts.size(); ++k) {
                TransitionDef d;
                if (!transition(ts[k], where + ".anyState[" + std::to_string(k) + "]", l, names, d,
                                true))
                    return false;
                l.anyState.push_back(std::move(d));
            }
        }
        // Runs after the states are stored because findState searches them. When the entry is
        // absent, defaultState keeps its initial 0, the first state, which exists because an empty
        // list was refused above.
        if (j.contains("defaultState")) {
            if (!j["defaultState"].is_string())
                return fail(where, "'defaultState' must name a state");
            l.defaultState = l.findState(j["defaultState"].get<std::string>());
            if (l.defaultState < 0)
                return fail(where, "no state '" + j["defaultState"].get<std::string>() +
                                       "' for 'defaultState'");
        }
        out.layers.push_back(std::move(l));
        return true;
    }
};

}  // namespace

// Validates an already parsed document. It catches no json exceptions itself, so a caller with its
// own json object must be ready for them; parseControllerText does that for text.
std::shared_ptr<ControllerAsset> parseController(const nlohmann::json& j, const std::string& asset,
                                                 const ClipSource& clips, std::string& error) {
    // Drops any message left from an earlier call, so after a successful parse `error` is empty.
    error.clear();
    auto c = std::make_shared<ControllerAsset>();
    c->asset = asset;
    // The parser writes straight into the new asset. Each early return below lets go of the only
    // pointer to it, so a half-filled controller never reaches the caller.
    Parser p{asset, clips, error, *c};
    if (!j.is_object()) {
        p.fail("file", "a controller is a JSON object");
        return nullptr;
    }
    if (textOr(j, "format", "") != "gritline-controller") {
        p.fail("format", "expected \"gritline-controller\"");
        return nullptr;
    }
    if (!p.onlyKeys(j, {"format", "parameters", "layers"}, "file")) return nullptr;
    // Must stay ahead of the layers, or every parameter name they use would be reported as
    // unknown. The entry itself is optional.
    if (j.contains("parameters") && !p.parameters(j["parameters"])) return nullptr;
    const auto& layers = j.value("layers", nlohmann::json());
    if (!layers.is_array() || layers.empty()) {
        p.fail("layers", "needs at least one layer");
        return nullptr;
    }
    // The first failing layer ends the parse, and its message is already in `error`.
    for (size_t i = 0; i < layers.size(); ++i)
        if (!p.layer(layers[i], i)) return nullptr;
    return c;
}

// Text entry point: null comes back both when the text does not parse and when the controller is
// invalid.
std::shared_ptr<ControllerAsset> parseControllerText(const std::string& text,
                                                     const std::string& asset,
                                                     const ClipSource& clips, std::string& error) {
    std::optional<nlohmann::json> j = parseJsonBounded(text, asset, error);
    if (!j) return nullptr;
    // The guard spans the whole parse, including the clip source and the clip reader used for
    // state events, so a json exception let out by either also becomes a load error.
    try {
        return parseController(*j, asset, clips, error);
    } catch (const nlohmann::json::exception& e) {
        // A value of a shape the checks did not foresee: a load error, never a crash.
        error = asset + ": " + e.what();
        return nullptr;
    }
}

}  // namespace grit
