// Base of components that carry a string id and may register themselves in the ComponentCache so
// that references find them by type and id without scanning the scenes.
//
// Scene fields: "cache" (bool), "id" (see MonoId).
#pragma once

#include <string>
#include <typeindex>

#include "engine/component.h"
#include "toolkit/memory/identifiable.h"
#include "toolkit/memory/mono_id.h"

namespace Orvo::CommonToolkit::MemoryManagement {

class MonoIdentifiable : public Engine::Component, public IIdentifiable {
public:
    // Register this component in the ComponentCache on creation.
    bool cache = false;
    MonoId id;

    MonoIdentifiable() { id.AssociatedComponent = this; }

    std::string Id() const override { return id.Id(); }
    // Stores the text as the id's name only: an id that was already built keeps its old value.
    void SetId(std::string newId) override { id.name = std::move(newId); }
    // The key the cache files this component under: its own concrete type.
    virtual std::type_index CacheType() const { return typeid(*this); }
    virtual bool ShouldCache() const { return cache && !Id().empty(); }

    void OnCreate() override;
    void OnTeardown() override;

    template <typename Builder> static void Reflect(Builder& type) {
        type.Field("cache", &MonoIdentifiable::cache).Field("id", &MonoIdentifiable::id);
    }
};

}  // namespace Orvo::CommonToolkit::MemoryManagement
