// A field that is either a fixed value or a value read from a provider: Get() asks the provider when
// one resolves and falls back to the fixed value otherwise.
//
// JSON form: the bare value (0.5, [..], {..}), or { "value": 0.5, "provider": <ProviderReference> }.
// An object counts as the second form only when it has no keys but "value" and "provider".
#pragma once

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "toolkit/memory/provider_reference.h"

namespace Orvo::CommonToolkit::MemoryManagement {

template <typename T>
class SourceReference {
public:
    T value{};
    ProviderReference<T> provider;

    SourceReference() = default;
    explicit SourceReference(T fixedValue) : value(std::move(fixedValue)) {}
    SourceReference(IProvider<T>* valueProvider, T fixedValue) : value(std::move(fixedValue)) {
        provider.SetProvider(valueProvider);
    }

    T Get() const { return provider.HasValue() ? provider.Get() : value; }
    const T& Value() const { return value; }
    // Makes the reference fixed: forgets the provider and stores the value.
    void SetAbsoluteValue(T fixedValue) {
        provider.Clear();
        provider.id.clear();
        value = std::move(fixedValue);
    }
    IProvider<T>* Provider() const { return provider.Provider(); }
    const std::string& Id() const { return provider.id; }
};

template <typename T>
void to_json(nlohmann::json& json, const SourceReference<T>& reference) {
    json = nlohmann::json::object();
    json["value"] = reference.value;
    json["provider"] = reference.provider;
}

template <typename T>
void from_json(const nlohmann::json& json, SourceReference<T>& reference) {
    const bool structured = json.is_object() && !json.empty() && std::all_of(json.items().begin(), json.items().end(), [](const auto& item) {
        return item.key() == "value" || item.key() == "provider";
    });
    reference.provider = ProviderReference<T>();
    if (!structured) {
        json.get_to(reference.value);
        return;
    }
    if (const auto fixed = json.find("value"); fixed != json.end()) fixed->get_to(reference.value);
    if (const auto linked = json.find("provider"); linked != json.end()) linked->get_to(reference.provider);
}

}  // namespace Orvo::CommonToolkit::MemoryManagement
