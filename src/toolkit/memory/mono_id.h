// The string id of a component as set in a scene: a name, optionally prefixed by the names of the
// owner's nearest ancestors ("Canvas.Panel.Score"), built on first use and cached.
//
// JSON form: the bare name ("Score"), or { "name": "Score", "parentNameCount": 2 }.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {
class Component;
}

namespace Orvo::CommonToolkit::MemoryManagement {

struct MonoId {
    // The id as set in the scene; empty means the owner's object name.
    std::string name;
    // How many ancestors' names prefix the id.
    std::int32_t parentNameCount = 0;
    // The built id; empty until the first read.
    mutable std::string id;
    // The owner; null builds the id from `name` alone.
    const Engine::Component* AssociatedComponent = nullptr;

    // Builds the id on first read; later renames of the objects do not change it.
    const std::string& Id() const;
    // Sets `name` and rebuilds the id at once.
    void SetId(std::string newName);
    std::string BuildId() const;
};

void to_json(nlohmann::json& json, const MonoId& monoId);
void from_json(const nlohmann::json& json, MonoId& monoId);

}  // namespace Orvo::CommonToolkit::MemoryManagement
