// Data assets: JSON documents under assets/data/, loaded by name ("BandColors" → assets/data/BandColors.json).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/json_reader.h"

namespace Engine {

class DataAssets {
public:
    static std::filesystem::path PathOf(std::string_view name);
    static bool Exists(std::string_view name);
    // The parsed document; nothing when the asset is missing or malformed (the reason is logged, naming the file).
    static std::optional<nlohmann::json> Load(std::string_view name);
};

// Reads and parses a JSON file with the limits of its kind; on failure logs the reason (naming the
// file, line and field) and returns nothing.
std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, JsonFileKind kind = JsonFileKind::DataAsset);
std::optional<std::string> ReadTextFile(const std::filesystem::path& path);

}  // namespace Engine
