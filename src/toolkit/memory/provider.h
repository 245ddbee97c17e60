// A source of a value of type T that announces each new value. Components implement it through
// BaseMonoProvider; references (ProviderReference, SourceReference) find providers by id.
#pragma once

#include <functional>

#include "engine/event.h"
#include "engine/object.h"

namespace Orvo::CommonToolkit::MemoryManagement {

template <typename T>
class IProvider {
public:
    using ValueUpdatedHandler = std::function<void(IProvider<T>& provider, const T& newValue)>;

    virtual ~IProvider() = default;

    // Safe from any thread.
    virtual Engine::EventToken AddValueUpdatedHandler(ValueUpdatedHandler handler) = 0;
    virtual void RemoveValueUpdatedHandler(Engine::EventToken token) = 0;
    virtual T Get() const = 0;
};

// A provider pointer that reads as null once its provider, when that is a scene object, is destroyed.
// Providers that are not scene objects must outlive the link.
template <typename T>
class ProviderLink {
public:
    ProviderLink() = default;
    ProviderLink(IProvider<T>* provider) : provider_(provider) {
        if (auto* object = dynamic_cast<Engine::Object*>(provider)) anchor_ = object;
        anchored_ = anchor_ != nullptr;
    }

    IProvider<T>* Get() const { return !anchored_ || anchor_ ? provider_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { *this = ProviderLink(); }

private:
    IProvider<T>* provider_ = nullptr;
    Engine::Live<Engine::Object> anchor_;
    bool anchored_ = false;
};

}  // namespace Orvo::CommonToolkit::MemoryManagement
