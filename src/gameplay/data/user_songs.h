// The player's own music: audio files dropped into <data>/songs/ are charted by the chart tool
// (`kinetra-chart auto FILE --out DIR --progress-lines`), run as a child process on a worker thread,
// one file at a time: those there at start-up, and those dropped later once the folder is scanned
// again (each time the song wheel opens). Each charted folder keeps "source.json" (the file's name, size
// and modification time) so a file is charted once; a refused file keeps its message there too.
//
// Threads: UserSongLibrary is created, read and destroyed on the main thread; its worker hands every
// change over through World::Post.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gameplay/data/song_data.h"

namespace Engine {
class World;
}

namespace Kinetra::Gameplay {

// mp3, ogg, oga, opus, flac, wav, m4a, aac (any case).
bool IsUserAudioFile(const std::filesystem::path& file);
// The folder name for a dropped file, from its stem: ASCII letters and digits lower-cased, every other
// run of characters one hyphen, at most 48 characters; "song" when nothing is left. Never a path.
std::string DeriveUserSongFolderName(std::string_view fileName);

struct UserSongSource {
    std::string file;  // the file's name inside the songs folder
    std::uintmax_t size = 0;
    std::int64_t modified = 0;  // seconds since the epoch
    std::string refused;        // the tool's reason, when it refused the file
    bool SameFile(const UserSongSource& other) const { return file == other.file && size == other.size && modified == other.modified; }
};
// "source.json"
inline constexpr const char* UserSongMarkerName = "source.json";
std::optional<UserSongSource> StatUserSong(const std::filesystem::path& audio);
std::optional<UserSongSource> ReadUserSongMarker(const std::filesystem::path& folder);
bool WriteUserSongMarker(const std::filesystem::path& folder, const UserSongSource& source);

struct UserSongPlan {
    std::filesystem::path audio;
    std::string folderName;
    UserSongSource source;
    enum class State { ToChart, Charted, Refused } state = State::ToChart;
};
// What each audio file of the songs folder needs, in file-name order: a folder whose marker names the
// same file (same size and time) is reused as it is; a changed file is charted again into its folder;
// a new one gets a derived name no other folder or file uses ("name", "name-2", ...).
std::vector<UserSongPlan> PlanUserSongs(const std::filesystem::path& songsFolder);

// One "progress STAGE FRACTION" line: the whole run's fraction (decode, analyse, chart in turn).
std::optional<float> ParseChartProgress(std::string_view line);

struct ChildRun {
    bool started = false;
    int exitCode = -1;           // -1: did not start, or ended by a signal
    std::string lastErrorLine;   // the last non-empty stderr line
    std::string startError;      // why it did not start
};
// Runs program with the given arguments (no shell: each argument reaches it as one), calling onLine
// for each stdout line as it comes. `stop` set from another thread ends the child.
ChildRun RunChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::function<void(const std::string&)>& onLine, const std::atomic<bool>* stop = nullptr);

// The player-facing reason from the tool's "kinetra-chart: FILE: reason" line.
std::string ChartRefusalMessage(const std::string& errorLine, const std::filesystem::path& audio);

struct UserSongEntry {
    enum class State { Waiting, Charting, Ready, Refused };
    std::string fileName;
    std::string folderName;
    State state = State::Waiting;
    float progress = 0;  // 0..1 while charting
    std::string message;  // a refused file's reason
    std::shared_ptr<const SongData> song;  // when Ready
};

class UserSongLibrary {
public:
    // Scans songsFolder (created if missing), loads the charted songs and starts charting the rest
    // with chartTool on a worker thread.
    UserSongLibrary(Engine::World& world, std::filesystem::path songsFolder, std::filesystem::path chartTool);
    // Ends a running chart and waits for the worker.
    ~UserSongLibrary();
    UserSongLibrary(const UserSongLibrary&) = delete;
    UserSongLibrary& operator=(const UserSongLibrary&) = delete;

    // The library of this game, if any (main thread).
    static UserSongLibrary* Current();
    // "kinetra-chart" beside the running executable.
    static std::filesystem::path DefaultChartTool();

    // Valid until the next Rescan.
    const std::vector<UserSongEntry>& Entries() const { return entries_; }
    const UserSongEntry* Find(std::string_view folderName) const;
    // Changes with every update the worker hands over, and with every scan.
    int Version() const { return version_; }
    // Some file waits for its chart or is being charted.
    bool Busy() const;

    // Scans the songs folder again: a file dropped or changed since is queued for charting, one
    // whose chart appeared is loaded, one gone leaves the list; the rest stay as they are. One
    // directory listing and a marker read per folder: cheap enough for the wheel opening.
    void Rescan();

private:
    void Work();
    void Chart(const UserSongPlan& job);
    // Queued on the main thread by the worker.
    void Apply(const std::string& folderName, UserSongEntry::State state, float progress, std::string message);

    Engine::World& world_;
    std::filesystem::path songsFolder_;
    std::filesystem::path chartTool_;
    std::vector<UserSongEntry> entries_;
    int version_ = 0;
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    std::atomic<bool> stop_{false};
    // Files to chart, handed from the main thread to the worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<UserSongPlan> queue_;
    std::thread worker_;
};

}  // namespace Kinetra::Gameplay
