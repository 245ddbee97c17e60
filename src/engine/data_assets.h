// Data assets: JSON documents under assets/data/, loaded by name ("BandColors" → assets/data/BandColors.json).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

class DataAssets {
public:
    static std::filesystem::path PathOf(std::string_view name);
    static bool Exists(std::string_view name);
    // The parsed document; nothing when the asset is missing or malformed (the reason is logged, naming the file).
    static std::optional<nlohmann::json> Load(std::string_view name);
};

// Reads and parses a JSON file; on failure logs "<path>: <reason>" and returns nothing.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path);
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

}  // namespace Engine
