// Running the calls scene content binds to UI events.
#include "engine/ui/bound_call.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace grit {

// Runs the calls in list order; one without a target or a matching method is logged and skipped,
// so the rest still run. owner serves only to label those messages.
void runBoundCalls(Engine& engine, const std::vector<BoundCall>& calls, const std::string& owner) {
    // Copy: a call may edit the list (a button rebinding itself).
    std::vector<BoundCall> copy = calls;
    for (const BoundCall& call : copy) {
        SceneObject* target = call.target.get();
        if (!target) {
            log::error(owner + ": bound call '" + call.method + "' has no live target");
            continue;
        }
        // Prefer a live receiver; a switched-off one still takes the call.
        Component* receiver = nullptr;
        // The first switched-off match is held as a fallback while the search goes on: with
        // matches off, live, live, the second one gets the call.
        for (const auto& c : target->components()) {
            if (!c->type().method(call.method)) continue;
            if (c->isLive()) {
                receiver = c.get();
                break;
            }
            if (!receiver) receiver = c.get();
        }
        if (!receiver) {
            log::error(owner + ": no method '" + call.method + "' on object '" + target->path() +
                       "'");
            continue;
        }
        // Invoked after the component loop has ended, so a method that adds or removes components
        // cannot upset that iteration.
        engine.types().invoke(*receiver, call.method, call.argument);
    }
}

// Takes null for no argument, or an object whose single key names the kind. v is reset first, so a
// failed decode leaves it at none.
bool FieldCodec<CallArg>::decode(const nlohmann::json& j, CallArg& v, FieldContext& ctx) {
    v = CallArg::none();
    if (j.is_null()) return true;
    // Requiring exactly one entry also makes j.begin() valid below, as an empty object fails here.
    if (!j.is_object() || j.size() != 1)
        return ctx.fail("expected an argument like {\"int\": 3}, got " + detail::jsonKind(j));
    const std::string& key = j.begin().key();
    const nlohmann::json& value = j.begin().value();
    if (key == "bool") {
        if (!value.is_boolean()) return ctx.fail("bool argument is not a bool");
        v = CallArg::ofBool(value.get<bool>());
    } else if (key == "int") {
        // The JSON library holds 3.0 as a float, so it is refused here, while a whole 3 is
        // accepted by the float kind.
        if (!value.is_number_integer()) return ctx.fail("int argument is not an integer");
        v = CallArg::ofInt(value.get<int>());
    } else if (key == "float") {
        if (!value.is_number()) return ctx.fail("float argument is not a number");
        v = CallArg::ofFloat(value.get<float>());
    } else if (key == "string" || key == "asset") {
        if (!value.is_string()) return ctx.fail(key + " argument is not a string");
        v = key == "string" ? CallArg::ofString(value.get<std::string>())
                            : CallArg::ofAsset(value.get<std::string>());
    } else if (key == "object") {
        SceneObject* object = nullptr;
        if (!detail::decodeRef(value, object, ctx)) return false;
        v = CallArg::ofObject(object);
    } else {
        return ctx.fail("unknown argument kind '" + key + "'");
    }
    return true;
}

// Mirrors decode: one key naming the kind, or null for none, so a new kind must be added to both.
nlohmann::json FieldCodec<CallArg>::encode(const CallArg& v) {
    switch (v.kind) {
        case ArgKind::None:
            return nullptr;
        case ArgKind::Bool:
            return {{"bool", v.b}};
        case ArgKind::Int:
            return {{"int", v.i}};
        case ArgKind::Float:
            return {{"float", v.f}};
        case ArgKind::String:
            return {{"string", v.s}};
        // Strings and assets share the field s, so the key alone tells them apart when read back.
        case ArgKind::Asset:
            return {{"asset", v.s}};
        case ArgKind::Object:
            return {{"object", detail::encodeRef(v.object.get())}};
    }
    // Reached only if kind holds a value outside the cases above; it is then written like none.
    return nullptr;
}

}  // namespace grit
