// JSON forms of the value types that component fields use: GLM vectors as [x, y], [x, y, z],
// [x, y, z, w]; Rect as [x, y, width, height].
#pragma once

#include <stdexcept>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/screen.h"

namespace nlohmann {

template <glm::length_t Length>
struct adl_serializer<glm::vec<Length, float, glm::defaultp>> {
    using Vector = glm::vec<Length, float, glm::defaultp>;
    static void to_json(json& value, const Vector& vector) {
        value = json::array();
        for (glm::length_t index = 0; index < Length; ++index) value.push_back(vector[index]);
    }
    static void from_json(const json& value, Vector& vector) {
        if (!value.is_array() || value.size() != static_cast<std::size_t>(Length))
            throw std::invalid_argument("expected an array of " + std::to_string(Length) + " numbers");
        for (glm::length_t index = 0; index < Length; ++index)
            vector[index] = value[static_cast<std::size_t>(index)].get<float>();
    }
};

}  // namespace nlohmann

namespace Engine {

inline void to_json(nlohmann::json& value, const Rect& rect) { value = {rect.x, rect.y, rect.width, rect.height}; }
inline void from_json(const nlohmann::json& value, Rect& rect) {
    if (!value.is_array() || value.size() != 4) throw std::invalid_argument("a rectangle is [x, y, width, height]");
    rect = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(), value[3].get<float>()};
}

}  // namespace Engine
