// A field that resolves a component: a direct link, else the ComponentCache by id, else the nearest
// T on the owner's node or its ancestors, else the global provider of T*. Cached lookups that found
// nothing are not searched again (see ComponentCache).
//
// JSON form: { "component": { "ref": "node" }, "id": "Score" }, or the bare id "Score".
#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/component.h"
#include "toolkit/memory/component_cache.h"

namespace Orvo::CommonToolkit::MemoryManagement {

template <typename T>
class ComponentReference {
public:
    static_assert(std::is_base_of_v<Engine::Component, T>, "a component reference resolves components");

    Engine::Live<T> component;
    std::string id;
    // The owner, whose node starts the parent search.
    const Engine::Component* AssociatedComponent = nullptr;

    ComponentReference() = default;
    explicit ComponentReference(const Engine::Component* owner) : AssociatedComponent(owner) {}
    virtual ~ComponentReference() = default;
    ComponentReference(const ComponentReference&) = default;
    ComponentReference& operator=(const ComponentReference&) = default;

    T* Get() {
        if (component) return component.Get();
        T* found = nullptr;
        if (ComponentCache::TryGetComponent<T>(typeid(T), id, found) || TryGetRelative(found) || TryGetGlobal(found)) {
            component = found;
            return found;
        }
        return nullptr;
    }

protected:
    virtual bool TryGetRelative(T*& found) {
        return ComponentCache::TryGetParentComponent<T>(typeid(T), AssociatedComponent, found, false);
    }
    virtual bool TryGetGlobal(T*& found) { return ComponentCache::TryGetGlobalComponent<T>(typeid(T), found, false); }
};

template <typename T>
void to_json(nlohmann::json& json, const ComponentReference<T>& reference) {
    json = {{"component", reference.component}, {"id", reference.id}};
}

// Leaves AssociatedComponent alone: the owner sets it.
template <typename T>
void from_json(const nlohmann::json& json, ComponentReference<T>& reference) {
    reference.component.Reset();
    if (json.is_string()) {
        reference.id = json.get<std::string>();
        return;
    }
    reference.id = json.value("id", std::string());
    if (const auto link = json.find("component"); link != json.end()) link->get_to(reference.component);
}

}  // namespace Orvo::CommonToolkit::MemoryManagement
