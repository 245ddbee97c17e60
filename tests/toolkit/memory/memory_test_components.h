// Small concrete components over the toolkit's generic bases, shared by the memory tests.
#pragma once

#include <string>
#include <vector>

#include "engine/reflection.h"
#include "toolkit/memory/base_mono_binder.h"
#include "toolkit/memory/base_mono_provider.h"
#include "toolkit/memory/component_reference.h"
#include "toolkit/memory/mono_identifiable.h"
#include "toolkit/memory/provider_reference.h"
#include "toolkit/memory/source_reference.h"

namespace MemoryTest {

using namespace Orvo::CommonToolkit::MemoryManagement;

struct IntProvider : BaseMonoProvider<int> {
    int value = 0;
    int Get() const override { return value; }
    // Stores before raising, so a handler that calls Get() sees the new value. Writing the field
    // directly, as the tests do during setup, raises nothing.
    void Set(int newValue) {
        value = newValue;
        ValueUpdated(newValue);
    }
    template <typename Builder> static void Reflect(Builder& type) {
        // Scene files also set id, cache and onValueUpdated on this type. None of them is declared
        // here, so the base has to reflect them.
        BaseMonoProvider::Reflect(type);
        type.Field("value", &IntProvider::value).Method("Set", &IntProvider::Set);
    }
};

struct Identified : MonoIdentifiable {
    template <typename Builder> static void Reflect(Builder& type) { MonoIdentifiable::Reflect(type); }
};

// Provides a component, as global component lookups expect.
struct IdentifiedProvider : BaseMonoProvider<Identified*> {
    // A live link reads as null once its component is destroyed, so Get() does not hand out a
    // dangling pointer.
    Engine::Live<Identified> provided;
    Identified* Get() const override { return provided.Get(); }
};

// Fields of the kinds scenes set, to load from scene files.
struct Consumer : Engine::Component {
    ProviderReference<int> score;
    // Starts with the fixed value 7, which Get() falls back to while no provider resolves.
    SourceReference<int> bonus{7};
    // The reference is given its owner because the search through the parents starts from that
    // component's node.
    ComponentReference<Identified> target{this};
    int received = 0;
    void Receive(int value) { received = value; }
    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("score", &Consumer::score)
            .Field("bonus", &Consumer::bonus)
            .Field("target", &Consumer::target)
            .Method("Receive", &Consumer::Receive);
    }
};

struct NumberBinder : Binding::BaseMonoBinder<int> {
    using BaseMonoBinder::Bind;
    std::vector<int> shown;
    bool Bind(const int& objectToBind, const std::optional<std::string>& bindingId, bool setAsDefault) override {
        // The base decides whether the object is accepted, and only accepted ones are recorded.
        // The list is therefore the history of successful binds, oldest first.
        const bool bound = BaseMonoBinder::Bind(objectToBind, bindingId, setAsDefault);
        if (bound) shown.push_back(objectToBind);
        return bound;
    }
    // Ignores the binding id and returns the last accepted number. A result of 0 can mean either
    // that nothing was bound or that 0 was.
    int GetBoundObject(const std::optional<std::string>&) const override { return shown.empty() ? 0 : shown.back(); }
    template <typename Builder> static void Reflect(Builder& type) { BaseMonoBinder::Reflect(type); }
};

// The names must match the "type" strings in the scene files. Fixtures call this before each test,
// so the same names are registered repeatedly in one process.
inline void RegisterMemoryTestComponents() {
    auto& registry = Engine::ComponentRegistry::Instance();
    registry.Register<IntProvider>("IntProvider");
    registry.Register<Identified>("Identified");
    registry.Register<IdentifiedProvider>("IdentifiedProvider");
    registry.Register<Consumer>("Consumer");
    registry.Register<NumberBinder>("NumberBinder");
}

}  // namespace MemoryTest
