// Materials: a named effect plus named colour, float and texture properties ("_Color_A", "_StartTime",
// "_BaseMap"). Widgets read them when they draw; a few effects ("GlowRing", "Pulse") use them to
// animate. Shared materials load from assets/materials/<Name>.json:
//   { "effect": "Pulse", "colors": { "_Color": [1, 0, 0, 1] }, "floats": { "_Speed": 2 },
//     "textures": { "_BaseMap": "textures/Dot.png" } }
// A widget that changes its material works on its own copy (Graphic::MaterialInstance). Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/render/color.h"

namespace Engine {

class Texture;

class Material {
public:
    std::string name;
    std::string effect;

    // The shared material of that name; null (and logged once) when its file is missing or malformed.
    static std::shared_ptr<Material> Find(std::string_view name);
    static std::shared_ptr<Material> FromJson(std::string name, const nlohmann::json& document);
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
    // Sets the effect and properties a document names, keeping the others.
    void Merge(const nlohmann::json& document);

    bool HasColor(std::string_view property) const { return colors_.contains(property); }
    bool HasFloat(std::string_view property) const { return floats_.contains(property); }
    Color GetColor(std::string_view property, Color fallback = Color::White()) const;
    float GetFloat(std::string_view property, float fallback = 0) const;
    std::shared_ptr<Texture> GetTexture(std::string_view property) const;
    void SetColor(std::string_view property, Color value) { colors_[std::string(property)] = value; }
    void SetFloat(std::string_view property, float value) { floats_[std::string(property)] = value; }
    void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
};

}  // namespace Engine
