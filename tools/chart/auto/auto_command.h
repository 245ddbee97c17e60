// `kinetra-chart auto AUDIO... [--out DIR] [--add] [--progress-lines]`: charts audio files into song folders.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Kinetra::Charting {

struct SongFolderResult {
    bool ok = false;
    std::filesystem::path folder;
    std::string summary;  // "120.0 BPM, 480 beats, 6 sections, moves ..." or why there is no chart
};

// Where a stage stands: "decode", "analyse" or "chart", and 0..1.
using StageProgress = std::function<void(const std::string& stage, double fraction)>;

// Charts one audio file into `folder` (song.json, choreography.json and the music). Refuses to
// replace a folder that holds anything but an earlier chart of the same audio.
SongFolderResult MakeSongFolder(const std::filesystem::path& audioFile, const std::filesystem::path& folder,
                                const StageProgress& progress = {});

// A folder name from a title: lower-case ASCII letters and digits joined by hyphens; `fallback` when
// nothing is left.
std::string FolderNameFor(const std::string& title, const std::string& fallback);

// A version-5 UUID (RFC 4122) of `name` in the namespace of charted songs.
std::string SongGuid(const std::string& name);
// The SHA-256 of a file, as lower-case hex; empty when it cannot be read.
std::string FileSha256(const std::filesystem::path& file);

int RunAutoCommand(const std::vector<std::string>& arguments);

}  // namespace Kinetra::Charting
