/*
 * Finds components by testing live objects with dynamic_cast, so asking for a base class also
 * matches derived ones. Systems and services instead sit in maps keyed by the static type they
 * were registered under, and only that same type finds them again. Searches that return one
 * pointer give null when nothing matches, and searches that fill a vector append without clearing
 * it.
 */
#pragma once
// Template parts of SceneObject and Engine.

namespace grit {

namespace detail {
template <class T>
Component* componentOn(SceneObject* object) {
    return object ? object->getComponent<T>() : nullptr;
}
}  // namespace detail

template <class T>
T& SceneObject::addComponent() {
    // T must be default constructible. The object is handed to attach() as a Component, with its
    // type record beside it.
    const TypeInfo& type = engine_->types().of<T>();
    return static_cast<T&>(attach(std::unique_ptr<Component>(new T()), type));
}

template <class T>
T* SceneObject::getComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    // An inactive object ends the search for its whole branch, children included. Otherwise the
    // order is depth first, with the object itself before its children.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = getComponent<T>()) return t;
    for (SceneObject* child : children_)
        if (T* t = child->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents(out);
    for (SceneObject* child : children_) child->getComponentsInChildren(out, includeInactive);
}

template <class T>
T* SceneObject::getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Engine::findFirst(bool includeInactive) const {
    for (const auto& o : objects_) {
        // The list is flat, so an inactive object is skipped and the search goes on.
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (T* t = o->getComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
void Engine::findAll(std::vector<T*>& out, bool includeInactive) const {
    for (const auto& o : objects_) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        o->getComponents(out);
    }
}

template <class S>
S& Engine::addSystem(std::unique_ptr<S> system) {
    // Take the reference before the move empties the pointer; system must not be null. The map
    // only borrows, systems_ owns.
    S& ref = *system;
    systemByType_[std::type_index(typeid(S))] = system.get();
    systems_.push_back(std::move(system));
    return ref;
}

template <class S>
S* Engine::system() const {
    auto it = systemByType_.find(std::type_index(typeid(S)));
    return it == systemByType_.end() ? nullptr : static_cast<S*>(it->second);
}

template <class S>
S& Engine::provide(std::shared_ptr<S> service) {
    S& ref = *service;
    // Providing the same type again drops the engine's share in the earlier service.
    services_[std::type_index(typeid(S))] = std::move(service);
    return ref;
}

template <class S>
S* Engine::service() const {
    auto it = services_.find(std::type_index(typeid(S)));
    return it == services_.end() ? nullptr : static_cast<S*>(it->second.get());
}

}  // namespace grit
