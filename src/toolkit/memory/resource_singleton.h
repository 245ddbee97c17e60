// One data asset per type T, loaded on first use from assets/data/<simple name of T>.json. A missing
// or unreadable asset logs "Couldn't find <name>" and yields null; the next access tries again.
// T is read from the asset's JSON (nlohmann from_json). Main thread only.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/data_assets.h"
#include "engine/log.h"
#include "toolkit/memory/type_names.h"

namespace Orvo::CommonToolkit::Loading {

template <typename T>
class ResourceSingleton {
public:
    virtual ~ResourceSingleton() = default;

    static std::string ResourcePath() { return MemoryManagement::SimpleTypeName(typeid(T)); }

    static T* Instance() {
        if (instance) return instance.get();
        const std::string name = ResourcePath();
        if (auto document = Engine::DataAssets::Load(name)) {
            try {
                auto loaded = std::make_unique<T>();
                document->get_to(*loaded);
                instance = std::move(loaded);
                return instance.get();
            } catch (const std::exception& error) {
                Engine::Log::Error(name, ": ", error.what());
            }
        }
        Engine::Log::Error("Couldn't find ", name);
        return nullptr;
    }

    // Forgets the loaded asset so the next access reads it again.
    static void Unload() { instance.reset(); }

protected:
    inline static std::unique_ptr<T> instance;
};

}  // namespace Orvo::CommonToolkit::Loading
