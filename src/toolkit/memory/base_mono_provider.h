// A component that owns a value of type T and announces each new value: first to the handlers added
// in code (OnValueUpdated), then to the calls wired in the scene (onValueUpdated). Handlers may be
// added and removed from any thread; ValueUpdated runs them on the calling thread.
//
// Scene fields: those of MonoIdentifiable, "onValueUpdated" (wired calls with the new value).
#pragma once

#include "engine/event.h"
#include "engine/wired_event.h"
#include "toolkit/memory/mono_identifiable.h"
#include "toolkit/memory/provider.h"

namespace Orvo::CommonToolkit::MemoryManagement {

template <typename T>
class BaseMonoProvider : public MonoIdentifiable, public IProvider<T> {
public:
    using typename IProvider<T>::ValueUpdatedHandler;

    Engine::Event<IProvider<T>&, const T&> OnValueUpdated;
    Engine::WiredEvent<T> onValueUpdated;

    Engine::EventToken AddValueUpdatedHandler(ValueUpdatedHandler handler) override {
        return OnValueUpdated.Subscribe(std::move(handler));
    }
    void RemoveValueUpdatedHandler(Engine::EventToken token) override { OnValueUpdated.Unsubscribe(token); }
    T Get() const override = 0;
    // Subclasses call this whenever their value changes.
    virtual void ValueUpdated(const T& newValue) {
        OnValueUpdated.Raise(*this, newValue);
        onValueUpdated.Invoke(newValue);
    }

    template <typename Builder> static void Reflect(Builder& type) {
        MonoIdentifiable::Reflect(type);
        type.Field("onValueUpdated", &BaseMonoProvider::onValueUpdated);
    }
};

}  // namespace Orvo::CommonToolkit::MemoryManagement
