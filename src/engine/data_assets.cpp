/*
 * Finds data assets by name and reads whole files as text or JSON, reporting failure as an empty
 * optional.
 */
#include "engine/data_assets.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/log.h"
#include "engine/paths.h"

namespace Engine {

std::filesystem::path DataAssets::PathOf(std::string_view name) {
    return Paths::AssetsPath() / "data" / (std::string(name) + ".json");
}

bool DataAssets::Exists(std::string_view name) {
    // With an error_code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(PathOf(name), error);
}

std::optional<nlohmann::json> DataAssets::Load(std::string_view name) {
    if (!Exists(name)) return std::nullopt;
    return ReadJsonFile(PathOf(name));
}

std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) return std::nullopt;
    std::ostringstream buffer;
    // An empty file gives an empty string, not nothing: inserting no characters only sets the
    // failbit of buffer, which str() ignores.
    buffer << stream.rdbuf();
    return buffer.str();
}

std::optional<nlohmann::json> ReadJsonFile(const std::filesystem::path& path, JsonFileKind kind) {
    auto document = ReadJson(path, kind);
    if (!document) Log::Error(document.error);
    return std::move(document.value);
}

}  // namespace Engine
