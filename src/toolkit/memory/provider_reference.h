// A field that names a provider: a direct link set in the scene, or an id resolved lazily among the
// providers of the loaded scenes. A found provider is cached; an id that matches nothing searches
// again on every access, so per-frame code should use links or ids that match.
//
// JSON form: { "monoProvider": { "ref": "node" }, "id": "Score" }, or the bare id "Score".
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "engine/world.h"
#include "toolkit/memory/base_mono_provider.h"
#include "toolkit/memory/identifiable.h"

namespace Orvo::CommonToolkit::MemoryManagement {

template <typename T>
class ProviderReference {
public:
    Engine::Live<BaseMonoProvider<T>> monoProvider;
    std::string id;
    // The provider found or assigned.
    mutable ProviderLink<T> interfaceProvider;

    ProviderReference() = default;
    explicit ProviderReference(std::string providerId) : id(std::move(providerId)) {}

    // The linked provider if it is live, else the cached one, else the result of a new search (cached
    // when something is found). Null when nothing matches.
    IProvider<T>* Provider() const {
        if (monoProvider) return monoProvider.Get();
        if (IProvider<T>* cached = interfaceProvider.Get()) return cached;
        IProvider<T>* found = FindProvider();
        if (found) interfaceProvider = ProviderLink<T>(found);
        return found;
    }
    void SetProvider(IProvider<T>* provider) { interfaceProvider = ProviderLink<T>(provider); }

    // The last provider of T whose id equals `id`, in the search order of the loaded scenes; null for an
    // empty id.
    IProvider<T>* FindProvider() const {
        if (id.empty() || !Engine::World::HasCurrent()) return nullptr;
        IProvider<T>* match = nullptr;
        for (IProvider<T>* candidate : Engine::World::Current().FindAll<IProvider<T>>(Engine::IncludeInactive::Yes)) {
            const auto* identifiable = dynamic_cast<const IIdentifiable*>(candidate);
            if (identifiable && identifiable->Id() == id) match = candidate;
        }
        return match;
    }

    bool HasValue() const { return Provider() != nullptr; }
    // Callers check HasValue first: without a provider there is nothing to ask.
    T Get() const { return Provider()->Get(); }
    void Clear() {
        monoProvider.Reset();
        interfaceProvider.Reset();
    }
};

template <typename T>
void to_json(nlohmann::json& json, const ProviderReference<T>& reference) {
    json = {{"monoProvider", reference.monoProvider}, {"id", reference.id}};
}

template <typename T>
void from_json(const nlohmann::json& json, ProviderReference<T>& reference) {
    reference.Clear();
    if (json.is_string()) {
        reference.id = json.get<std::string>();
        return;
    }
    reference.id = json.value("id", std::string());
    if (const auto link = json.find("monoProvider"); link != json.end()) link->get_to(reference.monoProvider);
}

}  // namespace Orvo::CommonToolkit::MemoryManagement
