// Objects to JSON text and back through nlohmann::json's conversions (to_json / from_json beside the type).
// ToJSON indents by two spaces; the Try forms never throw.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Orvo::CommonToolkit::Serialization::JSONExtensions {

template <typename T>
std::string ToJSON(const T& object) {
    return nlohmann::json(object).dump(2);
}

// "" for no object.
template <typename T>
std::string ToJSON(const T* object) {
    return object ? ToJSON(*object) : std::string();
}

// Throws nlohmann::json::exception for text that is no JSON or does not convert to T.
template <typename T>
T FromJSON(std::string_view text) {
    return nlohmann::json::parse(text).template get<T>();
}

// On any failure: text = "" and false.
template <typename T>
bool TryToJSON(const T& object, std::string& text) {
    try {
        text = ToJSON(object);
        return true;
    } catch (...) {
        text.clear();
        return false;
    }
}

// On any failure: result = T{} and false.
template <typename T>
bool TryFromJSON(std::string_view text, T& result) {
    try {
        result = FromJSON<T>(text);
        return true;
    } catch (...) {
        result = T{};
        return false;
    }
}

// A deep copy made through the JSON text, so it holds exactly what serialises.
template <typename T>
T CloneJSON(const T& object) {
    return FromJSON<T>(ToJSON(object));
}

}  // namespace Orvo::CommonToolkit::Serialization::JSONExtensions
