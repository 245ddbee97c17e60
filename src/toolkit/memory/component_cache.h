// Process-wide lookups of components by type and id, by type among a child's parents, and by type
// among the providers of the loaded scenes. Results, empty ones included, stay until Clear().
// Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/world.h"
#include "toolkit/memory/provider.h"
#include "toolkit/memory/type_names.h"

namespace Orvo::CommonToolkit::MemoryManagement {

class ComponentCache {
public:
    // Trace switch for the lookups below.
    static constexpr bool Log = false;
    static constexpr std::string_view LogTag = "[Comp Cache]";

    using IdLookup = std::unordered_map<std::string, Engine::Live<Engine::Component>>;
    struct ParentEntry {
        // The child's node itself, so an entry left behind by a destroyed node is never reused for a
        // new node at the same address.
        Engine::Live<const Engine::Node> child;
        std::map<std::type_index, Engine::Live<Engine::Component>> found;
    };

    // Stores `component` under `id`, replacing an earlier one with the same type and id.
    static void CacheComponent(std::type_index type, Engine::Component& component, const std::string& id);

    // True when a live component is cached under the type and id.
    template <typename T>
    static bool TryGetComponent(std::type_index type, const std::string& id, T*& component) {
        component = nullptr;
        if (id.empty()) {
            Trace("Missed cache for Null Id: Type = ", SimpleTypeName(type));
            return false;
        }
        auto& lookup = ComponentLookup();
        const auto byType = lookup.find(type);
        if (byType == lookup.end()) {
            Trace("Missed cache: Type = ", FullTypeName(type));
            return false;
        }
        const auto entry = byType->second.find(id);
        if (entry == byType->second.end()) {
            Trace("Missed cache: Type = ", SimpleTypeName(type), ", Id = ", id);
            return false;
        }
        Trace("Found cache: Type = ", SimpleTypeName(type), ", Id = ", id);
        component = dynamic_cast<T*>(entry->second.Get());
        return component != nullptr;
    }

    // The value of the first provider of T* among the loaded scenes (see World::SearchOrder), cached
    // per type even when there is none. A cached entry is returned without a search when it is live or
    // when `searchIfNull` is false.
    template <typename T>
    static bool TryGetGlobalComponent(std::type_index type, T*& component, bool searchIfNull) {
        auto& lookup = GlobalLookup();
        if (const auto cached = lookup.find(type); cached != lookup.end()) {
            Trace("Found cached global: Type = ", SimpleTypeName(type));
            component = dynamic_cast<T*>(cached->second.Get());
            if (component || !searchIfNull) return component != nullptr;
        }
        Trace("Searching for global: Type = ", SimpleTypeName(type));
        component = nullptr;
        if (Engine::World::HasCurrent()) {
            if (auto* provider = Engine::World::Current().FindFirst<IProvider<T*>>(Engine::IncludeInactive::Yes))
                component = provider->Get();
        }
        lookup[type] = Engine::Live<Engine::Component>(component);
        return Engine::IsLive(component);
    }

    // A T on the child's node or its ancestors, cached per child node and type even when there is none.
    template <typename T>
    static bool TryGetParentComponent(std::type_index type, const Engine::Component* childComponent, T*& component,
                                      bool searchIfNull) {
        component = nullptr;
        if (!childComponent) {
            Trace("Missed cache for Null child component: Type = ", SimpleTypeName(type));
            return false;
        }
        const Engine::Node& child = childComponent->GetNode();
        ParentEntry& entry = ParentLookup()[&child];
        if (entry.child.Get() != &child) entry = ParentEntry{Engine::Live<const Engine::Node>(&child), {}};
        if (const auto cached = entry.found.find(type); cached != entry.found.end()) {
            Trace("Found cached parent: Type = ", SimpleTypeName(type));
            component = dynamic_cast<T*>(cached->second.Get());
            if (component || !searchIfNull) return component != nullptr;
        }
        Trace("Searching for parent: Type = ", SimpleTypeName(type));
        component = child.GetComponentInParent<T>();
        entry.found[type] = Engine::Live<Engine::Component>(component);
        return component != nullptr;
    }

    // Forgets the entry under the type and id; with `component` given, only when that is the entry
    // (so a component torn down after another took its id does not evict the newer one).
    static void RemoveComponentFromCache(std::type_index type, const std::string& id,
                                         const Engine::Component* component = nullptr);
    static void Clear();

    static std::unordered_map<std::type_index, IdLookup>& ComponentLookup();
    static std::unordered_map<const Engine::Node*, ParentEntry>& ParentLookup();
    static std::unordered_map<std::type_index, Engine::Live<Engine::Component>>& GlobalLookup();

private:
    template <typename... Parts>
    static void Trace(const Parts&... parts) {
        if constexpr (Log) Engine::Log::Info(LogTag, " ", parts...);
    }
};

}  // namespace Orvo::CommonToolkit::MemoryManagement
