#pragma once
// A call that scene content binds to a UI event: a target object, a method name registered in
// the reflection registry, and an optional argument. In scene files:
//   {"target": {"ref": "Menu"}, "method": "PlayMusic", "argument": {"asset": "sounds/menu.wav"}}
// The argument is one of {"bool": b}, {"int": i}, {"float": f}, {"string": s}, {"asset": path},
// {"object": {"ref": ...}}, or absent for none.
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace grit {

class Engine;

struct BoundCall {
    Ref<SceneObject> target;
    std::string method;
    CallArg argument;

    static void reflect(StructFields<BoundCall>& f) {
        f.field("target", &BoundCall::target)
            .field("method", &BoundCall::method)
            .field("argument", &BoundCall::argument);
    }
};

/// Runs each call on the first live component of its target whose type has the method. A dead
/// target or an unknown method is a logged error naming `owner`, never fatal.
void runBoundCalls(Engine& engine, const std::vector<BoundCall>& calls, const std::string& owner);

template <>
struct FieldCodec<CallArg> {
    static std::string typeName() { return "argument"; }
    static bool decode(const nlohmann::json& j, CallArg& v, FieldContext& ctx);
    static nlohmann::json encode(const CallArg& v);
};

}  // namespace grit
