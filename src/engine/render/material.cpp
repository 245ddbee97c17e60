/*
 * Builds materials from JSON and keeps those looked up by name for the rest of the run. Find is
 * the cached way in: on a first request it reads the file and passes it to FromJson, which applies
 * Merge to a default Material. The getters then read the property maps that Merge and SetTexture
 * fill, and give the caller's fallback, or null for a texture, when a property is absent.
 */
#include "engine/render/material.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/paths.h"
#include "engine/data_assets.h"
#include "engine/render/texture.h"

namespace Engine {

std::shared_ptr<Material> Material::Find(std::string_view name) {
    // Callers asking for one name share one object, so a SetTexture on it shows for all of them.
    // The transparent comparator lets find take the string_view without building a string.
    static std::map<std::string, std::shared_ptr<Material>, std::less<>> loaded;
    if (name.empty()) return nullptr;
    if (const auto found = loaded.find(name); found != loaded.end()) return found->second;
    std::shared_ptr<Material> material;
    if (!Paths::IsPlainName(name)) Log::Error("Material \"", name.substr(0, 128), "\" is not a plain name; not loaded");
    else if (auto document = ReadJsonFile(Paths::Asset("materials") / (std::string(name) + ".json"))) {
        try {
            material = FromJson(std::string(name), *document);
        } catch (const std::exception& error) {
            Log::Error("Material ", name, ": ", error.what());
        }
    }
    // Failures are stored as null too, so a bad name or file is tried and logged only once.
    loaded.emplace(std::string(name), material);
    return material;
}

std::shared_ptr<Material> Material::FromJson(std::string name, const nlohmann::json& document) {
    auto material = std::make_shared<Material>();
    material->name = std::move(name);
    material->Merge(document);
    return material;
}

// Overlays the document: properties it does not mention keep their values. A wrong type throws
// midway and leaves earlier entries applied; Find then drops the half-built material.
void Material::Merge(const nlohmann::json& document) {
    if (!document.is_object()) throw std::invalid_argument("a material is a JSON object");
    if (document.contains("effect")) effect = document["effect"].get<std::string>();
    if (document.contains("colors"))
        for (const auto& [property, value] : document["colors"].items()) colors_[property] = value.get<Color>();
    if (document.contains("floats"))
        for (const auto& [property, value] : document["floats"].items()) floats_[property] = value.get<float>();
    if (document.contains("textures"))
        for (const auto& [property, value] : document["textures"].items())
            textures_[property] = Texture::FromAsset(value.get<std::string>());
}

Color Material::GetColor(std::string_view property, Color fallback) const {
    const auto found = colors_.find(property);
    return found == colors_.end() ? fallback : found->second;
}

float Material::GetFloat(std::string_view property, float fallback) const {
    const auto found = floats_.find(property);
    return found == floats_.end() ? fallback : found->second;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view property) const {
    const auto found = textures_.find(property);
    return found == textures_.end() ? nullptr : found->second;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<Texture> texture) {
    textures_[std::string(property)] = std::move(texture);
}

}  // namespace Engine
