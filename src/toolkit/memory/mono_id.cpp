/*
 * Builds, caches and serialises component ids; the JSON holds only the name and the ancestor
 * count, never the built id.
 */
#include "toolkit/memory/mono_id.h"

#include "engine/component.h"
#include "engine/node.h"

namespace Orvo::CommonToolkit::MemoryManagement {

const std::string& MonoId::Id() const {
    // An empty cache means not built yet, so an id that comes out empty is built again on each
    // read.
    if (id.empty()) id = BuildId();
    return id;
}

void MonoId::SetId(std::string newName) {
    name = std::move(newName);
    id = BuildId();
}

std::string MonoId::BuildId() const {
    if (!AssociatedComponent) return name;
    const Engine::Node& owner = AssociatedComponent->GetNode();
    std::string built = name.empty() ? owner.Name() : name;
    const Engine::Node* ancestor = owner.Parent();
    // Prepends from the nearest ancestor outwards: for Score under Panel under Canvas, a count of
    // 2 gives Panel.Score, then Canvas.Panel.Score. A count beyond the root stops there.
    for (std::int32_t count = 0; count < parentNameCount && ancestor; ++count, ancestor = ancestor->Parent())
        built = ancestor->Name() + "." + built;
    return built;
}

void to_json(nlohmann::json& json, const MonoId& monoId) {
    json = {{"name", monoId.name}, {"parentNameCount", monoId.parentNameCount}};
}

void from_json(const nlohmann::json& json, MonoId& monoId) {
    if (json.is_string()) {
        monoId.name = json.get<std::string>();
        monoId.parentNameCount = 0;
    } else {
        monoId.name = json.value("name", std::string());
        monoId.parentNameCount = json.value("parentNameCount", std::int32_t{0});
    }
    // Drops the id built from the old fields, so the next read uses the loaded ones.
    monoId.id.clear();
}

}  // namespace Orvo::CommonToolkit::MemoryManagement
