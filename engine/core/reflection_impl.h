/*
 * Builds the TypeInfo record of a component class and looks it up by C++ type. `of` returns a
 * known record or falls back to `add`, which fills one from compile-time checks on the class and
 * hands it to `insert`. A reflected base goes through `of` first, so its record exists before the
 * derived one copies from it.
 */
#pragma once
// Template parts of the reflection registry.
#include <type_traits>

#include "engine/core/component.h"

namespace grit {

template <class T>
constexpr uint32_t hookMaskOf() {
    uint32_t m = 0;
    // A member named through T has the type of the class that declares it, so the types differ
    // once T or a base between it and Component declares the hook. Inherited overrides count too.
    if constexpr (!std::is_same_v<decltype(&T::onFrame), decltype(&Component::onFrame)>) m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::onFixedStep), decltype(&Component::onFixedStep)>) m |= kHookFixedStep;
    if constexpr (!std::is_same_v<decltype(&T::onLateFrame), decltype(&Component::onLateFrame)>) m |= kHookLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::onRootMotion), decltype(&Component::onRootMotion)>) m |= kHookRootMotion;
    if constexpr (!std::is_same_v<decltype(&T::onIkPass), decltype(&Component::onIkPass)>) m |= kHookIkPass;
    if constexpr (!std::is_same_v<decltype(&T::onTriggerEnter), decltype(&Component::onTriggerEnter)> ||
                  !std::is_same_v<decltype(&T::onTriggerStay), decltype(&Component::onTriggerStay)> ||
                  !std::is_same_v<decltype(&T::onTriggerExit), decltype(&Component::onTriggerExit)>)
        m |= kHookTrigger;
    if constexpr (!std::is_same_v<decltype(&T::onCollisionEnter), decltype(&Component::onCollisionEnter)> ||
                  !std::is_same_v<decltype(&T::onCollisionStay), decltype(&Component::onCollisionStay)>)
        m |= kHookCollision;
    return m;
}

template <class T>
const TypeInfo& TypeRegistry::add(std::string name) {
    static_assert(std::is_base_of_v<Component, T>, "only components are registered");
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->hooks = hookMaskOf<T>();
    if constexpr (requires { typename T::ReflectBase; }) {
        const TypeInfo& base = of<typename T::ReflectBase>();
        info->base = &base;
        // Copied before `T::reflect` runs, so the builder starts with the base's entries in place.
        info->fields = base.fields;
        info->methods = base.methods;
        info->executionOrder = base.executionOrder;
    }
    if constexpr (requires { T::kExecutionOrder; }) info->executionOrder = T::kExecutionOrder;
    // Abstract classes and those without a default constructor are still registered, but get no
    // factory.
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    if constexpr (requires(TypeBuilder<T>& b) { T::reflect(b); }) {
        TypeBuilder<T> builder(*info);
        T::reflect(builder);
    }
    return insert(std::move(info));
}

template <class T>
const TypeInfo& TypeRegistry::of() {
    // A type first met here is named by typeid; to carry a chosen name it must be added earlier.
    if (const TypeInfo* t = find(std::type_index(typeid(T)))) return *t;
    return add<T>(typeid(T).name());
}

}  // namespace grit
