// The clip's copy in the user's videos folder ("<videos>/Kinetra Flux/MyKinetraFluxRecording.mp4",
// then "... (2).mp4"): written to a hidden file beside it, synced, then given its name without ever
// replacing a file, so a half-written copy never carries the final name. A copy cut short by a quit
// leaves only its hidden file, which the next copy removes.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>

namespace Kinetra::VideoRecording {

struct GalleryCopy {
    bool ok = false;
    std::filesystem::path path;  // the copy's final name
    std::string error;           // the cause when not ok
};

struct VideoGallery {
    static constexpr const char* AlbumName = "Kinetra Flux";
    static constexpr const char* FileName = "MyKinetraFluxRecording.mp4";

    // `--videos-dir`: used instead of the user's videos folder.
    static inline std::optional<std::filesystem::path> videosDirectoryOverride;

    // The override, else what `xdg-user-dir VIDEOS` prints (run without a shell), else ~/Videos when it
    // prints the home folder (its answer when the folder is not set) or cannot be run.
    static std::filesystem::path VideosDirectory();
    // The answer of xdg-user-dir read as a videos folder: none for an empty answer or the home folder.
    static std::optional<std::filesystem::path> FromUserDirAnswer(const std::string& answer, const std::filesystem::path& home);

    // Copies `clip` into `<videosDirectory>/Kinetra Flux/` under the first free name. Blocking (a worker
    // calls it). `stop`, when set part way, leaves only the hidden file (tests: a crash before the rename).
    // Deletes the hidden files of copies whose process is gone (a quit or crash part way); returns how many.
    static int RemoveLeftoverCopies(const std::filesystem::path& album);

    static GalleryCopy Copy(const std::filesystem::path& clip, const std::filesystem::path& videosDirectory,
                            const std::atomic<bool>* stopBeforeRename = nullptr);
};

}  // namespace Kinetra::VideoRecording
