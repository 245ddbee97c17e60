/*
 * Converts UiSoundType values to and from names, for text and JSON. A type's numeric value is its
 * index in UiSoundNames, so both must keep the same order.
 */
#include "media/sfx/ui_sound_type.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Kinetra::SFX {

std::string ToString(UiSoundType type) {
    if (type == UiSoundType::None) return "None";
    const int index = static_cast<int>(type);
    // A value outside the table is written as its number, which ParseUiSoundType does not read
    // back.
    if (index < 0 || index >= UiSoundCount) return std::to_string(index);
    return std::string(UiSoundNames[static_cast<std::size_t>(index)]);
}

std::optional<UiSoundType> ParseUiSoundType(std::string_view name) {
    if (name == "None") return UiSoundType::None;
    for (int index = 0; index < UiSoundCount; ++index)
        if (UiSoundNames[static_cast<std::size_t>(index)] == name) return static_cast<UiSoundType>(index);
    return std::nullopt;
}

void to_json(nlohmann::json& json, UiSoundType type) { json = ToString(type); }

void from_json(const nlohmann::json& json, UiSoundType& type) {
    const std::string name = json.get<std::string>();
    const auto parsed = ParseUiSoundType(name);
    // Thrown before the assignment, so type keeps its old value.
    if (!parsed) throw std::runtime_error("unknown UI sound '" + name + "'");
    type = *parsed;
}

}  // namespace Kinetra::SFX
