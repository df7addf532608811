#pragma once
// The reflection registry: component types by name, their public fields (for scene files)
// and the methods scene content may call by name (delayed calls, events, button bindings).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/field_codec.h"

namespace grit {

class Component;

/// Bit per engine moment a type overrides, so the engine only calls what is there.
enum HookBit : uint32_t {
    kHookFrame = 1u << 0,
    kHookFixedStep = 1u << 1,
    kHookLateFrame = 1u << 2,
    kHookRootMotion = 1u << 3,
    kHookIkPass = 1u << 4,
    kHookTrigger = 1u << 5,
    kHookCollision = 1u << 6,
};

enum class ArgKind { None, Bool, Int, Float, String, Asset, Object };
const char* argKindName(ArgKind k);

/// The argument of a call by name. Assets travel as their content path.
struct CallArg {
    ArgKind kind = ArgKind::None;
    bool b = false;
    int i = 0;
    float f = 0;
    std::string s;
    Ref<SceneObject> object;
    static CallArg none() { return {}; }
    static CallArg ofBool(bool v) { CallArg a; a.kind = ArgKind::Bool; a.b = v; return a; }
    static CallArg ofInt(int v) { CallArg a; a.kind = ArgKind::Int; a.i = v; return a; }
    static CallArg ofFloat(float v) { CallArg a; a.kind = ArgKind::Float; a.f = v; return a; }
    static CallArg ofString(std::string v) { CallArg a; a.kind = ArgKind::String; a.s = std::move(v); return a; }
    static CallArg ofAsset(std::string v) { CallArg a; a.kind = ArgKind::Asset; a.s = std::move(v); return a; }
    static CallArg ofObject(Ref<SceneObject> v) { CallArg a; a.kind = ArgKind::Object; a.object = v; return a; }
};

/// How a C++ parameter type is filled from a CallArg; specialise for asset types.
template <class A>
struct CallArgTraits;
template <> struct CallArgTraits<bool> { static constexpr ArgKind kind = ArgKind::Bool; static bool get(const CallArg& a) { return a.b; } };
template <> struct CallArgTraits<int> { static constexpr ArgKind kind = ArgKind::Int; static int get(const CallArg& a) { return a.i; } };
template <> struct CallArgTraits<float> { static constexpr ArgKind kind = ArgKind::Float; static float get(const CallArg& a) { return a.f; } };
template <> struct CallArgTraits<std::string> { static constexpr ArgKind kind = ArgKind::String; static const std::string& get(const CallArg& a) { return a.s; } };
template <> struct CallArgTraits<Ref<SceneObject>> { static constexpr ArgKind kind = ArgKind::Object; static Ref<SceneObject> get(const CallArg& a) { return a.object; } };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const CallArg&)> invoke;
};

struct FieldInfo {
    std::string name;
    std::string typeName;
    nlohmann::json defaultValue;
    std::function<bool(Component&, const nlohmann::json&, FieldContext&)> decode;
    std::function<nlohmann::json(const Component&)> encode;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    uint32_t hooks = 0;
    int executionOrder = 0;

    const FieldInfo* field(std::string_view n) const;
    const MethodInfo* method(std::string_view n) const;
    bool isA(const TypeInfo& other) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class U, class Owner>
    TypeBuilder& field(std::string name, U Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = FieldCodec<U>::typeName();
        f.decode = [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
            return FieldCodec<U>::decode(j, static_cast<T&>(c).*member, ctx);
        };
        f.encode = [member](const Component& c) {
            return FieldCodec<U>::encode(static_cast<const T&>(c).*member);
        };
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
            T probe;
            f.defaultValue = FieldCodec<U>::encode(probe.*member);
        }
        replaceOrAdd(info_.fields, std::move(f));
        return *this;
    }

    template <class Owner>
    TypeBuilder& method(std::string name, void (Owner::*fn)()) {
        addMethod(std::move(name), ArgKind::None,
                  [fn](Component& c, const CallArg&) { (static_cast<T&>(c).*fn)(); });
        return *this;
    }
    template <class Owner, class A>
    TypeBuilder& method(std::string name, void (Owner::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        addMethod(std::move(name), CallArgTraits<Arg>::kind, [fn](Component& c, const CallArg& a) {
            (static_cast<T&>(c).*fn)(CallArgTraits<Arg>::get(a));
        });
        return *this;
    }

private:
    void addMethod(std::string name, ArgKind kind,
                   std::function<void(Component&, const CallArg&)> fn) {
        replaceOrAdd(info_.methods, MethodInfo{std::move(name), kind, std::move(fn)});
    }
    template <class V, class E>
    static void replaceOrAdd(V& list, E&& entry) {
        for (auto& e : list)
            if (e.name == entry.name) {
                e = std::forward<E>(entry);
                return;
            }
        list.push_back(std::forward<E>(entry));
    }
    TypeInfo& info_;
};

template <class T>
constexpr uint32_t hookMaskOf();

class TypeRegistry {
public:
    TypeRegistry();
    /// Registers T under `name`, with its fields and methods from `T::reflect` when present.
    /// A type naming `using ReflectBase = B;` inherits B's fields and methods.
    template <class T>
    const TypeInfo& add(std::string name);
    /// The entry for T, registering it under its C++ name when it has none.
    template <class T>
    const TypeInfo& of();

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    /// Calls a method by name. Unknown names and argument mismatches are logged, never fatal.
    bool invoke(Component& target, std::string_view method, const CallArg& arg = {}) const;
    std::vector<std::string> typeNames() const;

private:
    const TypeInfo& insert(std::unique_ptr<TypeInfo> info);
    std::map<std::string, TypeInfo*, std::less<>> byName_;
    std::map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
};

}  // namespace grit

#include "engine/core/reflection_impl.h"
