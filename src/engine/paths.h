// Where the game's files live: the persistent-data folder (profiles, scores, preferences, log) and
// the read-only assets folder (scenes, templates, songs, tables).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Paths {
public:
    // Persistent data: --data-dir, else $KINETRA_DATA_DIR, else $XDG_DATA_HOME/kinetra,
    // else ~/.local/share/kinetra. Created on first use.
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& path);

    // Assets: $KINETRA_ASSETS_DIR, else the source tree's assets folder the build was made from,
    // else "assets" beside the executable's folder.
    static std::filesystem::path AssetsPath();
    static void SetAssetsPath(const std::filesystem::path& path);

    // Resolves a path relative to the assets folder.
    static std::filesystem::path Asset(const std::filesystem::path& relative) { return AssetsPath() / relative; }

    // A path that data names (a texture, a song's audio) resolved inside folder, symlinks followed;
    // nothing when it is empty or absolute, climbs out with "..", or a link leads outside.
    static std::optional<std::filesystem::path> Inside(const std::filesystem::path& folder, const std::filesystem::path& relative);
    // A scene, template or asset name: letters, digits, '-', '_', '.' and spaces; no separators, not
    // starting with '.', at most 128 characters.
    static bool IsPlainName(std::string_view name);
};

}  // namespace Engine
