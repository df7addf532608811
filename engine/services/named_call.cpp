// Calling a method by name on a target object's live components.
#include "engine/services/named_call.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace grit {

bool sendToObject(SceneObject& object, const std::string& method) {
    bool received = false;
    // By index: a receiver may add components to the object.
    const auto& comps = object.components();
    for (size_t i = 0; i < comps.size(); ++i) {
        Component* c = comps[i].get();
        if (!c->isLive() || !c->type().method(method)) continue;
        received = true;
        object.engine().types().invoke(*c, method);
    }
    return received;
}

void runNamedCalls(const std::vector<NamedCall>& calls, SceneObject& owner) {
    // Copy: a receiver may edit the list.
    std::vector<NamedCall> copy = calls;
    Ref<SceneObject> self(&owner);
    for (const NamedCall& call : copy) {
        if (call.method.empty()) continue;
        SceneObject* target = call.target ? call.target.get() : self.get();
        if (!target) {
            log::error("Call '" + call.method + "' of '" + owner.name() + "' has no live target");
            continue;
        }
        if (!sendToObject(*target, call.method))
            log::error("No live receiver of '" + call.method + "' on '" + target->path() + "'");
    }
}

}  // namespace grit
