// A component that shows objects under binding ids, bound directly or followed from providers; the
// bindings set in the scene (`sources`) are made before the first frame. Subclasses override
// Bind(objectToBind, ...) to show the object and call the base, and implement GetBoundObject.
//
// Scene fields: those of MonoIdentifiable, "sources" (a KeySourceDictionary: binding id → source),
// "onBoundObjectUpdated" (wired calls with the bound object).
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/event.h"
#include "engine/wired_event.h"
#include "toolkit/memory/key_source_dictionary.h"
#include "toolkit/memory/binder.h"
#include "toolkit/memory/mono_identifiable.h"
#include "toolkit/memory/source_reference.h"

namespace Orvo::CommonToolkit::MemoryManagement::Binding {

namespace Detail {

// Pointers and optionals can hold nothing to bind; plain values always hold something.
template <typename T>
bool IsNone(const T& value) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) return value == nullptr;
    else if constexpr (requires { value.has_value(); }) return !value.has_value();
    else if constexpr (requires { static_cast<bool>(value); } && !std::is_arithmetic_v<T>) return !static_cast<bool>(value);
    else return false;
}

}  // namespace Detail

template <typename TObject, typename TId = std::string>
class BaseMonoBinder : public MonoIdentifiable, public IBinder<TObject, TId> {
public:
    using typename IBinder<TObject, TId>::BoundObjectUpdatedHandler;

    Engine::Event<const TObject&> OnBoundObjectUpdated;
    CollectionManagement::KeySourceDictionary<TId, TObject> sources;
    Engine::WiredEvent<TObject> onBoundObjectUpdated;
    std::map<TId, ProviderLink<TObject>> bindProviders;
    ProviderLink<TObject> defaultProvider;

    Engine::EventToken AddBoundObjectUpdatedHandler(BoundObjectUpdatedHandler handler) override {
        return OnBoundObjectUpdated.Subscribe(std::move(handler));
    }
    void RemoveBoundObjectUpdatedHandler(Engine::EventToken token) override { OnBoundObjectUpdated.Unsubscribe(token); }

    // Shows the object; stops following a provider of the binding whose value is not this object.
    bool Bind(const TObject& objectToBind, const std::optional<TId>& bindingId, bool /*setAsDefault*/) override {
        if (Detail::IsNone(objectToBind)) return false;
        if (!bindingId) {
            if (IProvider<TObject>* provider = defaultProvider.Get(); provider && !(provider->Get() == objectToBind))
                StopListening(*provider);
        } else if (const auto bound = bindProviders.find(*bindingId); bound != bindProviders.end()) {
            if (IProvider<TObject>* provider = bound->second.Get(); provider && !(provider->Get() == objectToBind))
                StopListening(*provider);
        }
        OnBoundObjectUpdated.Raise(objectToBind);
        onBoundObjectUpdated.Invoke(objectToBind);
        return true;
    }

    // Records the provider under the binding (or as default), shows its value and follows its updates.
    bool Bind(IProvider<TObject>& bindSourceProvider, const std::optional<TId>& bindingId, bool setAsDefault) override {
        if (bindingId) {
            if (const auto bound = bindProviders.find(*bindingId); bound != bindProviders.end())
                if (IProvider<TObject>* previous = bound->second.Get()) StopListening(*previous);
            bindProviders[*bindingId] = ProviderLink<TObject>(&bindSourceProvider);
        } else {
            if (IProvider<TObject>* previous = defaultProvider.Get()) StopListening(*previous);
            defaultProvider = ProviderLink<TObject>(&bindSourceProvider);
        }
        Bind(bindSourceProvider.Get(), bindingId, setAsDefault);
        Listen(bindSourceProvider);
        return true;
    }

    virtual bool Bind(const SourceReference<TObject>& source, const std::optional<TId>& bindingId, bool setAsDefault) {
        if (IProvider<TObject>* provider = source.Provider()) return Bind(*provider, bindingId, false);
        if (!Detail::IsNone(source.Value())) return Bind(source.Value(), bindingId, setAsDefault);
        return false;
    }

    void Release(const std::optional<TId>& bindingId) override {
        if (!bindingId) {
            if (IProvider<TObject>* provider = defaultProvider.Get()) StopListening(*provider);
            defaultProvider.Reset();
            return;
        }
        const auto bound = bindProviders.find(*bindingId);
        if (bound == bindProviders.end()) return;
        if (IProvider<TObject>* provider = bound->second.Get()) StopListening(*provider);
        bindProviders.erase(bound);
    }

    void OnStart() override {
        for (const auto& entry : sources) Bind(entry.source, std::optional<TId>(entry.key), true);
    }

    // Stops following every provider, so none calls into a destroyed binder.
    void OnTeardown() override {
        for (auto& [provider, token] : listening_)
            if (IProvider<TObject>* live = provider.Get()) live->RemoveValueUpdatedHandler(token);
        listening_.clear();
        MonoIdentifiable::OnTeardown();
    }

    template <typename Builder> static void Reflect(Builder& type) {
        MonoIdentifiable::Reflect(type);
        type.Field("sources", &BaseMonoBinder::sources).Field("onBoundObjectUpdated", &BaseMonoBinder::onBoundObjectUpdated);
    }

protected:
    // Rebinds every binding that follows `valueProvider`, with the value read again from it.
    virtual void HandleOnBindSourceProviderValueUpdated(IProvider<TObject>& valueProvider, const TObject& /*newValue*/) {
        if (defaultProvider.Get() == &valueProvider) Bind(valueProvider.Get(), std::nullopt, false);
        std::vector<TId> following;
        for (const auto& [bindingId, provider] : bindProviders)
            if (provider.Get() == &valueProvider) following.push_back(bindingId);
        for (const TId& bindingId : following) Bind(valueProvider.Get(), std::optional<TId>(bindingId), false);
    }

private:
    void Listen(IProvider<TObject>& provider) {
        const Engine::EventToken token = provider.AddValueUpdatedHandler(
            [this](IProvider<TObject>& updated, const TObject& newValue) {
                HandleOnBindSourceProviderValueUpdated(updated, newValue);
            });
        listening_.emplace_back(ProviderLink<TObject>(&provider), token);
    }

    // Removes one subscription to the provider, the latest.
    void StopListening(IProvider<TObject>& provider) {
        const auto found = std::find_if(listening_.rbegin(), listening_.rend(),
                                        [&](const auto& entry) { return entry.first.Get() == &provider; });
        if (found == listening_.rend()) return;
        provider.RemoveValueUpdatedHandler(found->second);
        listening_.erase(std::next(found).base());
    }

    std::vector<std::pair<ProviderLink<TObject>, Engine::EventToken>> listening_;
};

}  // namespace Orvo::CommonToolkit::MemoryManagement::Binding
