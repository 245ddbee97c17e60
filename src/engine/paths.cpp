/*
 * Chooses the data and assets folders and vets file names and relative paths. Each folder is
 * worked out on first use, or set by the caller, and then kept in a global guarded by one mutex.
 * Inside and IsPlainName use none of that state.
 */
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

// Guards both paths below; an empty path means "not chosen yet".
std::mutex pathsMutex;
std::filesystem::path dataPath;
std::filesystem::path assetsPath;

// A variable that is set but empty counts as unset.
std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// The first variable found wins: the program's own, then the XDG one, then the home folder; the
// temporary folder is the last resort.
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
        // Looks beside the executable and then upwards: for /opt/game/bin/app it tries
        // /opt/game/bin/assets, /opt/game/assets and /opt/assets. Stopping at the root is needed
        // because the root's parent is itself.
        for (auto folder = executable.parent_path(); !folder.empty() && folder != folder.root_path();
             folder = folder.parent_path()) {
            if (std::filesystem::is_directory(folder / "assets", error)) return folder / "assets";
        }
    }
    // Relative, so it depends on the working directory.
    return "assets";
}

}  // namespace

std::filesystem::path Paths::PersistentDataPath() {
    std::lock_guard lock(pathsMutex);
    if (dataPath.empty()) dataPath = DefaultDataPath();
    std::error_code error;
    // Runs on each call, so a folder removed meanwhile is made again. On failure the path is still
    // returned, and the caller's own file access will fail.
    std::filesystem::create_directories(dataPath, error);
    // Said once per folder: DataFolder::Claim tells the player, and callers ask for the path often.
    static std::filesystem::path reported;
    if (error && reported != dataPath) {
        Log::Error("Could not create the data folder ", dataPath.string(), ": ", error.message());
        reported = dataPath;
    }
    return dataPath;
}

// Creates nothing yet; the next PersistentDataPath does. An empty path brings the default back.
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

// Joins `relative` to `folder` and returns the resolved path only if it lies below the folder.
// Links and ".." are resolved before comparing: under "/a/b", "x/../y" gives "/a/b/y", while
// "../c" gives nothing.
std::optional<std::filesystem::path> Paths::Inside(const std::filesystem::path& folder, const std::filesystem::path& relative) {
    // Joining a rooted path would replace the folder instead of extending it.
    if (relative.empty() || relative.has_root_path()) return std::nullopt;
    std::error_code error;
    const auto absolute = folder.empty() ? std::filesystem::current_path(error) : std::filesystem::absolute(folder, error);
    if (error) return std::nullopt;
    // The base is resolved as well, or a link within the folder's own path would make the
    // comparison fail.
    const auto base = std::filesystem::weakly_canonical(absolute, error);
    if (error || !base.is_absolute()) return std::nullopt;
    const auto resolved = std::filesystem::weakly_canonical(base / relative, error);
    if (error) return std::nullopt;
    // Component by component, so "/a/bc" is not taken for inside "/a/b".
    auto inner = resolved.begin();
    for (auto outer = base.begin(); outer != base.end(); ++outer, ++inner) {
        if (outer->empty()) continue;  // a trailing separator
        if (inner == resolved.end() || *inner != *outer) return std::nullopt;
    }
    if (inner == resolved.end()) return std::nullopt;  // the folder itself
    return resolved;
}

// Without separators the name stays a single path component, and the ban on a leading dot rules
// out "." and "..". The explicit ranges do not depend on the locale and refuse non-ASCII bytes:
// "save 1.dat" passes, "a/b" does not.
bool Paths::IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (const char character : name) {
        const bool plain = (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
                           (character >= '0' && character <= '9') || character == '-' || character == '_' ||
                           character == '.' || character == ' ';
        if (!plain) return false;
    }
    return true;
}

}  // namespace Engine
