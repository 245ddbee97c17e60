#include "engine/paths.h"

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <unistd.h>

#include "engine/log.h"

#ifndef KINETRA_DEFAULT_ASSETS_DIR
#define KINETRA_DEFAULT_ASSETS_DIR ""
#endif

namespace Engine {
namespace {

std::mutex pathsMutex;
std::filesystem::path dataPath;
std::filesystem::path assetsPath;

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path DefaultDataPath() {
    if (auto fromEnvironment = FromEnvironment("KINETRA_DATA_DIR"); !fromEnvironment.empty()) return fromEnvironment;
    if (auto xdg = FromEnvironment("XDG_DATA_HOME"); !xdg.empty()) return xdg / "kinetra";
    if (auto home = FromEnvironment("HOME"); !home.empty()) return home / ".local" / "share" / "kinetra";
    return std::filesystem::temp_directory_path() / "kinetra";
}

std::filesystem::path DefaultAssetsPath() {
    if (auto fromEnvironment = FromEnvironment("KINETRA_ASSETS_DIR"); !fromEnvironment.empty()) return fromEnvironment;
    std::error_code error;
    const std::filesystem::path built(KINETRA_DEFAULT_ASSETS_DIR);
    if (!built.empty() && std::filesystem::is_directory(built, error)) return built;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (auto folder = executable.parent_path(); !folder.empty() && folder != folder.root_path();
             folder = folder.parent_path()) {
            if (std::filesystem::is_directory(folder / "assets", error)) return folder / "assets";
        }
    }
    return "assets";
}

}  // namespace

std::filesystem::path Paths::PersistentDataPath() {
    std::lock_guard lock(pathsMutex);
    if (dataPath.empty()) dataPath = DefaultDataPath();
    std::error_code error;
    std::filesystem::create_directories(dataPath, error);
    if (error) Log::Error("Could not create the data folder ", dataPath.string(), ": ", error.message());
    return dataPath;
}

void Paths::SetPersistentDataPath(const std::filesystem::path& path) {
    std::lock_guard lock(pathsMutex);
    dataPath = path;
}

std::filesystem::path Paths::AssetsPath() {
    std::lock_guard lock(pathsMutex);
    if (assetsPath.empty()) assetsPath = DefaultAssetsPath();
    return assetsPath;
}

void Paths::SetAssetsPath(const std::filesystem::path& path) {
    std::lock_guard lock(pathsMutex);
    assetsPath = path;
}

}  // namespace Engine
