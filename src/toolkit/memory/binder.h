// Something that shows objects bound to it under binding ids, directly or from providers.
// IBinder<TObject> is the marker every binder of TObject carries; IBinder<TObject, TId> the contract.
// A binding id of std::nullopt means the default binding.
#pragma once

#include <functional>
#include <optional>

#include "engine/event.h"
#include "toolkit/memory/provider.h"

namespace Orvo::CommonToolkit::MemoryManagement::Binding {

template <typename TObject, typename TId = void>
class IBinder;

template <typename TObject>
class IBinder<TObject, void> {
public:
    virtual ~IBinder() = default;
};

template <typename TObject, typename TId>
class IBinder : public IBinder<TObject, void> {
public:
    using BoundObjectUpdatedHandler = std::function<void(const TObject& boundObject)>;

    // Safe from any thread.
    virtual Engine::EventToken AddBoundObjectUpdatedHandler(BoundObjectUpdatedHandler handler) = 0;
    virtual void RemoveBoundObjectUpdatedHandler(Engine::EventToken token) = 0;
    virtual bool Bind(const TObject& objectToBind, const std::optional<TId>& bindingId, bool setAsDefault) = 0;
    virtual bool Bind(IProvider<TObject>& bindSourceProvider, const std::optional<TId>& bindingId, bool setAsDefault) = 0;
    virtual void Release(const std::optional<TId>& bindingId) = 0;
    virtual TObject GetBoundObject(const std::optional<TId>& bindingId) const = 0;
};

}  // namespace Orvo::CommonToolkit::MemoryManagement::Binding
