/*
 * Keeps the cache's three tables as function-local statics, built on first use, so the header's
 * templates and the functions here share the same maps.
 */
#include "toolkit/memory/component_cache.h"

namespace Orvo::CommonToolkit::MemoryManagement {

std::unordered_map<std::type_index, ComponentCache::IdLookup>& ComponentCache::ComponentLookup() {
    static std::unordered_map<std::type_index, IdLookup> lookup;
    return lookup;
}

std::unordered_map<const Engine::Node*, ComponentCache::ParentEntry>& ComponentCache::ParentLookup() {
    // An entry for a destroyed node stays until Clear() or until a lookup for a new node at that
    // address resets it.
    static std::unordered_map<const Engine::Node*, ParentEntry> lookup;
    return lookup;
}

std::unordered_map<std::type_index, Engine::Live<Engine::Component>>& ComponentCache::GlobalLookup() {
    static std::unordered_map<std::type_index, Engine::Live<Engine::Component>> lookup;
    return lookup;
}

void ComponentCache::CacheComponent(std::type_index type, Engine::Component& component, const std::string& id) {
    Trace("Adding component to lookup: Type = ", SimpleTypeName(type), ", Id = ", id);
    ComponentLookup()[type][id] = Engine::Live<Engine::Component>(component);
}

void ComponentCache::RemoveComponentFromCache(std::type_index type, const std::string& id,
                                              const Engine::Component* component) {
    auto& lookup = ComponentLookup();
    const auto byType = lookup.find(type);
    if (byType == lookup.end()) return;
    const auto entry = byType->second.find(id);
    if (entry == byType->second.end()) return;
    // A destroyed component reads as null here, so its leftover entry is erased whichever
    // component the caller passes; only a different live one is kept.
    if (component && entry->second.Get() && entry->second.Get() != component) return;
    byType->second.erase(entry);
}

// Dropping remembered misses lets lookups with `searchIfNull` false, as ComponentReference makes
// them, search again.
void ComponentCache::Clear() {
    ComponentLookup().clear();
    ParentLookup().clear();
    GlobalLookup().clear();
}

}  // namespace Orvo::CommonToolkit::MemoryManagement
