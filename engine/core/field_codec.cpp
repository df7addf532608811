// Converting field values between JSON and their C++ types.
#include "engine/core/field_codec.h"

#include <cmath>

#include "engine/core/scene_object.h"

namespace grit::detail {

std::string jsonKind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "bool";
        // Signed and unsigned integers share one word, since the difference means nothing to
        // someone reading a scene error.
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "int";
        case nlohmann::json::value_t::number_float: return "number";
        case nlohmann::json::value_t::string: return "string";
        case nlohmann::json::value_t::array: return "list";
        case nlohmann::json::value_t::object: return "object";
        default: return "value";
    }
}

// Fills out[0] to out[n-1] in order, so a failure at element 2 leaves the first two already
// overwritten.
bool decodeFloats(const nlohmann::json& j, float* out, int n, const char* what, FieldContext& ctx) {
    if (!j.is_array() || j.size() != static_cast<size_t>(n))
        return ctx.fail(std::string("expected ") + what + " as a list of " + std::to_string(n) +
                        " numbers, got " + jsonKind(j));
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number()) return ctx.fail(std::string(what) + ": element is not a number");
        float v = j[i].get<float>();
        // Tested after narrowing to float: 1e39 is finite in the file but too large for a float.
        if (!std::isfinite(v)) return ctx.fail(std::string(what) + ": element is not finite");
        out[i] = v;
    }
    return true;
}

bool decodeRef(const nlohmann::json& j, SceneObject*& out, FieldContext& ctx) {
    // Cleared first, so a null reference succeeds with a null object.
    out = nullptr;
    if (j.is_null()) return true;
    // The order matters: the key must be known to exist before a const object is indexed. Extra
    // keys are refused by the size test.
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string() || j.size() != 1)
        return ctx.fail("expected a reference {\"ref\": \"#id\" or \"path\"} or null, got " +
                        jsonKind(j));
    // Comes after the null case, so null decodes even without a resolver.
    if (!ctx.resolver) return ctx.fail("references cannot be resolved here");
    return ctx.resolver->resolve(j["ref"].get<std::string>(), out, ctx.error);
}

nlohmann::json encodeRef(const SceneObject* object) {
    if (!object) return nullptr;
    // Written by path, the second of the two forms a reference may take.
    return {{"ref", object->path()}};
}

}  // namespace grit::detail
