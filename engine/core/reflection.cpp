// The type registry: registration, lookup and calls by method name.
#include "engine/core/reflection.h"

#include "engine/core/log.h"

namespace grit {

// Keeps one TypeInfo per C++ type, finds it by name or by type_index, and calls component methods
// by name. byType_ owns the entries and byName_ points at the same objects, so insert has to
// update both together. invoke starts from the target's own TypeInfo, looks the method up, checks
// the argument's kind and runs the stored function; a failed check is logged and returned as
// false.
const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "none";
        case ArgKind::Bool: return "bool";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::String: return "string";
        case ArgKind::Asset: return "asset";
        case ArgKind::Object: return "object";
    }
    return "?";
}

// The pointer leads into the fields vector, so adding fields or re-registering the type can
// invalidate it.
const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::method(std::string_view n) const {
    for (const auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

// Compares addresses along the base chain, which relies on each type having a single entry; a type
// counts as its own kind.
bool TypeInfo::isA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeRegistry::TypeRegistry() = default;

const TypeInfo& TypeRegistry::insert(std::unique_ptr<TypeInfo> info) {
    TypeInfo* raw = info.get();
    auto existing = byType_.find(raw->type);
    if (existing != byType_.end()) {
        // Re-registration under a (new) name replaces the entry in place, so pointers held by
        // live components stay valid.
        for (auto it = byName_.begin(); it != byName_.end();)
            it = it->second == existing->second.get() ? byName_.erase(it) : std::next(it);
        *existing->second = std::move(*info);
        raw = existing->second.get();
    } else {
        // Moving the unique_ptr leaves the object where it is, so raw stays valid.
        byType_.emplace(raw->type, std::move(info));
    }
    byName_[raw->name] = raw;
    return *raw;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second.get();
}

bool TypeRegistry::invoke(Component& target, std::string_view method, const CallArg& arg) const {
    const TypeInfo& type = target.type();
    const MethodInfo* m = type.method(method);
    if (!m) {
        log::error("No method '" + std::string(method) + "' on " + type.name);
        return false;
    }
    ArgKind given = arg.kind;
    // Strings and asset paths both travel in CallArg::s, so either may stand in for the other.
    // Nothing else converts: an Int given to a Float method is refused.
    bool compatible = m->arg == given || (m->arg == ArgKind::String && given == ArgKind::Asset) ||
                      (m->arg == ArgKind::Asset && given == ArgKind::String);
    if (!compatible) {
        // A call without argument to a method that takes one passes the default value.
        if (given != ArgKind::None) {
            log::error("Method '" + std::string(method) + "' on " + type.name + " takes " +
                       argKindName(m->arg) + ", not " + argKindName(given));
            return false;
        }
    }
    // An argument from CallArg::none() still has its initial fields, so a float method receives 0
    // and a string method an empty string.
    m->invoke(target, arg);
    return true;
}

std::vector<std::string> TypeRegistry::typeNames() const {
    std::vector<std::string> out;
    // The map is sorted by name, and so is the result.
    for (const auto& [name, info] : byName_) out.push_back(name);
    return out;
}

}  // namespace grit
