/*
 * Helpers that reach components through the type registry and reflection, so that callers need not
 * include the type they touch.
 */
#include "game/combat/receiver_lookup.h"

#include <sstream>

#include "engine/core/engine.h"

namespace game::combat_detail {

grit::Component* findFirstByTypeName(grit::Engine& engine, std::string_view typeName) {
    const grit::TypeInfo* wanted = engine.types().find(typeName);
    if (!wanted) return nullptr;
    for (const auto& o : engine.objects()) {
        if (!o->activeInHierarchy()) continue;
        for (const auto& c : o->components())
            if (c->type().isA(*wanted)) return c.get();
    }
    return nullptr;
}

bool setField(grit::Component& c, std::string_view field, const nlohmann::json& value) {
    const grit::FieldInfo* f = c.type().field(field);
    if (!f) return false;
    grit::FieldContext ctx;
    // The field's own FieldInfo decodes the value, here with a default context, and its result is
    // passed on.
    return f->decode(c, value, ctx);
}

std::string numberText(float v) {
    std::ostringstream s;
    // The stream's default format keeps six significant digits: 7.5f gives "7.5", but 1234567.0f
    // gives "1.23457e+06".
    s << v;
    return s.str();
}

float distanceBetween(const grit::SceneObject& a, const grit::SceneObject& b) {
    return grit::distance(a.position(), b.position());
}

}  // namespace game::combat_detail
