/*
 * Maps C++ field types to JSON through specializations of one template, chosen at compile time by
 * the member's type. Decoding returns false on bad input and leaves the reason in the shared
 * FieldContext, while lists and records prefix that reason with an index or key on the way out.
 * Lists, enums and records call the codecs of their inner types, so nested data needs no extra
 * code. References go through the context's resolver, which turns text into an object.
 */
#pragma once
// How field values travel between scene files (JSON) and C++ members.
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

namespace grit {

class SceneObject;
class Component;

/// Resolves object references of a scene file: {"ref": "#id"} or {"ref": "path/to/child"}.
class RefResolver {
public:
    virtual ~RefResolver() = default;
    /// On success sets `out` (it may stay null while a file is only being validated).
    virtual bool resolve(const std::string& ref, SceneObject*& out, std::string& error) = 0;
};

// Passed down through nested decode calls. The resolver may be null, in which case only null
// references can be decoded.
struct FieldContext {
    RefResolver* resolver = nullptr;
    std::string error;
    // Returning false lets a codec record the message and leave in one statement.
    bool fail(std::string message) {
        error = std::move(message);
        return false;
    }
};

// Declared without a body, so using a field type that has no specialization fails to compile.
template <class U, class Enable = void>
struct FieldCodec;

namespace detail {
// Only declared here because SceneObject is incomplete at this point. Code that decodes a Ref to a
// component type also needs the template's definition.
template <class T>
Component* componentOn(SceneObject* object);
bool decodeRef(const nlohmann::json& j, SceneObject*& out, FieldContext& ctx);
nlohmann::json encodeRef(const SceneObject* object);
std::string jsonKind(const nlohmann::json& j);
bool decodeFloats(const nlohmann::json& j, float* out, int n, const char* what, FieldContext& ctx);
}  // namespace detail

template <>
struct FieldCodec<bool> {
    static std::string typeName() { return "bool"; }
    static bool decode(const nlohmann::json& j, bool& v, FieldContext& ctx) {
        if (!j.is_boolean()) return ctx.fail("expected bool, got " + detail::jsonKind(j));
        v = j.get<bool>();
        return true;
    }
    static nlohmann::json encode(const bool& v) { return v; }
};

// Covers the integer types except bool, which has its own codec, so true is not accepted as 1.
template <class I>
struct FieldCodec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static std::string typeName() { return "int"; }
    static bool decode(const nlohmann::json& j, I& v, FieldContext& ctx) {
        // True for both signed and unsigned JSON integers, but not for 3.0, which is stored as a
        // float.
        if (!j.is_number_integer()) return ctx.fail("expected int, got " + detail::jsonKind(j));
        if (j.is_number_unsigned()) {
            auto u = j.get<uint64_t>();
            // Compared in 64 bits before narrowing. For uint8_t, 300 > 255 is refused instead of
            // wrapping to 44.
            if (u > static_cast<uint64_t>(std::numeric_limits<I>::max()))
                return ctx.fail("int out of range");
            v = static_cast<I>(u);
            return true;
        }
        auto s = j.get<int64_t>();
        // The lower bound refuses -129 for int8_t and -1 for unsigned types. The upper bound is
        // tested only for positive values, because casting a negative one to uint64_t would make
        // it look huge.
        if (s < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
            (s > 0 && static_cast<uint64_t>(s) > static_cast<uint64_t>(std::numeric_limits<I>::max())))
            return ctx.fail("int out of range");
        v = static_cast<I>(s);
        return true;
    }
    static nlohmann::json encode(const I& v) { return v; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    using U = std::underlying_type_t<E>;
    static std::string typeName() { return "enum"; }
    static bool decode(const nlohmann::json& j, E& v, FieldContext& ctx) {
        U raw{};
        // Decodes through the underlying type, so enums are numbers in the file and share the
        // integer range check.
        if (!FieldCodec<U>::decode(j, raw, ctx)) return false;
        v = static_cast<E>(raw);
        return true;
    }
    static nlohmann::json encode(const E& v) { return static_cast<U>(v); }
};

template <class F>
struct FieldCodec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static std::string typeName() { return "float"; }
    static bool decode(const nlohmann::json& j, F& v, FieldContext& ctx) {
        // Integers count as numbers too, so 2 is as good as 2.0.
        if (!j.is_number()) return ctx.fail("expected number, got " + detail::jsonKind(j));
        v = j.get<F>();
        return true;
    }
    static nlohmann::json encode(const F& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static std::string typeName() { return "string"; }
    static bool decode(const nlohmann::json& j, std::string& v, FieldContext& ctx) {
        if (!j.is_string()) return ctx.fail("expected string, got " + detail::jsonKind(j));
        v = j.get<std::string>();
        return true;
    }
    static nlohmann::json encode(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec2> {
    static std::string typeName() { return "vec2"; }
    static bool decode(const nlohmann::json& j, Vec2& v, FieldContext& ctx) {
        // Writes through a pointer to x, which relies on the components being adjacent floats in
        // declaration order. Vec3 and Quat's Euler vector depend on the same layout.
        return detail::decodeFloats(j, &v.x, 2, "vec2", ctx);
    }
    static nlohmann::json encode(const Vec2& v) { return {v.x, v.y}; }
};

template <>
struct FieldCodec<Vec3> {
    static std::string typeName() { return "vec3"; }
    static bool decode(const nlohmann::json& j, Vec3& v, FieldContext& ctx) {
        return detail::decodeFloats(j, &v.x, 3, "vec3", ctx);
    }
    static nlohmann::json encode(const Vec3& v) { return {v.x, v.y, v.z}; }
};

/// Rotations are written as Euler angles in degrees, [x, y, z].
template <>
struct FieldCodec<Quat> {
    static std::string typeName() { return "rotation"; }
    static bool decode(const nlohmann::json& j, Quat& v, FieldContext& ctx) {
        Vec3 e;
        // Decoded into a temporary, so a failure leaves the rotation unchanged.
        if (!detail::decodeFloats(j, &e.x, 3, "rotation (Euler degrees)", ctx)) return false;
        v = Quat::euler(e);
        return true;
    }
    static nlohmann::json encode(const Quat& v) {
        // Goes back through Euler angles, so the numbers written may differ from those read while
        // describing the same rotation.
        Vec3 e = v.eulerAngles();
        return {e.x, e.y, e.z};
    }
};

/// Colours are [r, g, b] or [r, g, b, a] in 0..1.
template <>
struct FieldCodec<Color> {
    static std::string typeName() { return "color"; }
    static bool decode(const nlohmann::json& j, Color& v, FieldContext& ctx) {
        // Alpha starts at 1 and keeps that value when only three numbers are given: [1, 0, 0]
        // becomes opaque red.
        float c[4] = {1, 1, 1, 1};
        if (j.is_array() && j.size() == 3) {
            if (!detail::decodeFloats(j, c, 3, "color", ctx)) return false;
        } else if (!detail::decodeFloats(j, c, 4, "color", ctx)) {
            return false;
        }
        v = {c[0], c[1], c[2], c[3]};
        return true;
    }
    static nlohmann::json encode(const Color& v) { return {v.r, v.g, v.b, v.a}; }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static std::string typeName() { return "ref"; }
    static bool decode(const nlohmann::json& j, Ref<T>& v, FieldContext& ctx) {
        // Can still be null after a successful decode, either for a null reference or when the
        // resolver is only validating.
        SceneObject* object = nullptr;
        if (!detail::decodeRef(j, object, ctx)) return false;
        if constexpr (std::is_same_v<T, SceneObject>) {
            v = object;
        } else {
            v = nullptr;
            // The component check needs a real object. Without one the field stays null and
            // decoding succeeds.
            if (object) {
                Component* c = detail::componentOn<T>(object);
                if (!c) return ctx.fail("referenced object has no component of the field's type");
                // The downcast is sound because componentOn<T> found this pointer by a
                // dynamic_cast to T.
                v = static_cast<T*>(c);
            }
        }
        return true;
    }
    static nlohmann::json encode(const Ref<T>& v) {
        if constexpr (std::is_same_v<T, SceneObject>) {
            return detail::encodeRef(v.get());
        } else {
            return v ? nlohmann::json("<component>") : nlohmann::json(nullptr);
        }
    }
};

template <class U>
struct FieldCodec<std::vector<U>> {
    static std::string typeName() { return "list<" + FieldCodec<U>::typeName() + ">"; }
    static bool decode(const nlohmann::json& j, std::vector<U>& v, FieldContext& ctx) {
        if (!j.is_array()) return ctx.fail("expected list, got " + detail::jsonKind(j));
        // Elements are decoded into a new list that replaces the old one only at the end, so a bad
        // element leaves the field as it was.
        std::vector<U> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            if (!FieldCodec<U>::decode(j[i], out[i], ctx)) {
                // Prefixes build up from the inside out. A string at index 2 of a float list in
                // field "points" ends as "points: [2]: expected number, got string".
                ctx.error = "[" + std::to_string(i) + "]: " + ctx.error;
                return false;
            }
        }
        v = std::move(out);
        return true;
    }
    static nlohmann::json encode(const std::vector<U>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (const auto& e : v) out.push_back(FieldCodec<U>::encode(e));
        return out;
    }
};

/// Plain records nested in components: declare `static void reflect(StructFields<S>&)`.
template <class S>
class StructFields {
public:
    template <class U>
    StructFields& field(std::string name, U S::*member) {
        // The member's type is known only here. Wrapping the codec calls in std::function lets
        // fields of different types share one entry list.
        entries_.push_back({std::move(name),
                            [member](S& s, const nlohmann::json& j, FieldContext& ctx) {
                                return FieldCodec<U>::decode(j, s.*member, ctx);
                            },
                            [member](const S& s) { return FieldCodec<U>::encode(s.*member); }});
        return *this;
    }
    struct Entry {
        std::string name;
        std::function<bool(S&, const nlohmann::json&, FieldContext&)> decode;
        std::function<nlohmann::json(const S&)> encode;
    };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// Selected for types whose static reflect() accepts a StructFields<S>&. Without such a function
// this specialization drops out quietly.
template <class S>
struct FieldCodec<S, std::void_t<decltype(S::reflect(std::declval<StructFields<S>&>()))>> {
    static const StructFields<S>& fields() {
        // Built on first use and then shared by later encodes and decodes of S, so reflect() runs
        // once per type.
        static const StructFields<S> f = [] {
            StructFields<S> out;
            S::reflect(out);
            return out;
        }();
        return f;
    }
    static std::string typeName() { return "record"; }
    // Driven by the keys in the file: a field that is absent keeps the value v already had, and an
    // unknown key is an error, which catches misspellings. Fields are written straight into v, so
    // those decoded before an error stay changed.
    static bool decode(const nlohmann::json& j, S& v, FieldContext& ctx) {
        if (!j.is_object()) return ctx.fail("expected record, got " + detail::jsonKind(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const auto& e : fields().entries()) {
                if (e.name != it.key()) continue;
                known = true;
                if (!e.decode(v, it.value(), ctx)) {
                    ctx.error = it.key() + ": " + ctx.error;
                    return false;
                }
            }
            if (!known) return ctx.fail("unknown field '" + it.key() + "'");
        }
        return true;
    }
    static nlohmann::json encode(const S& v) {
        nlohmann::json out = nlohmann::json::object();
        // Writes the full set of fields, including those that still hold their defaults.
        for (const auto& e : fields().entries()) out[e.name] = e.encode(v);
        return out;
    }
};

}  // namespace grit
