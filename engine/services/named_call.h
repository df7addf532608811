#pragma once
// A call by method name that scene content binds to an event of a service component: the
// method runs on the live components of the target object (the owner's object when empty) that
// have it. In scene files: {"target": {"ref": "Boss"}, "method": "Died"}.
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/scene_object.h"

namespace grit {

struct NamedCall {
    Ref<SceneObject> target;
    std::string method;

    static void reflect(StructFields<NamedCall>& f) {
        f.field("target", &NamedCall::target).field("method", &NamedCall::method);
    }
};

/// Runs the calls in order. A call whose target is gone or has no such method is logged.
void runNamedCalls(const std::vector<NamedCall>& calls, SceneObject& owner);
/// Calls `method` on every live component of `object` that has it; false when none had it.
bool sendToObject(SceneObject& object, const std::string& method);

}  // namespace grit
