/*
 * Turns audio files in the songs folder into playable songs. PlanUserSongs compares each file with
 * the source.json markers in the subfolders and decides whether it is charted, refused or still to
 * chart. Rescan builds the entry list from those plans and queues the open jobs. One worker thread
 * takes the jobs in order, runs the chart tool as a child process, swaps the result into place and
 * writes its marker. The worker leaves entries_ alone and posts Apply to the main thread instead;
 * mutex_ guards the queue, while the atomics stop_ and alive_ end the work at destruction.
 */
#include "gameplay/data/user_songs.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/log.h"
#include "engine/world.h"

extern char** environ;

namespace Kinetra::Gameplay {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    // tolower is undefined for negative values, which a plain char holds for non-ASCII bytes where
    // char is signed, hence the cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Set by the constructor and read through Current(). It is a plain pointer without a lock, so it
// stays on the main thread.
UserSongLibrary* current = nullptr;

}  // namespace

// Judges by the extension alone, so "Track.MP3" passes whatever it contains; a file that is not
// really audio is left for the chart tool to refuse.
bool IsUserAudioFile(const fs::path& file) {
    static const std::set<std::string> extensions = {".mp3", ".ogg", ".oga", ".opus", ".flac", ".wav", ".m4a", ".aac"};
    return extensions.count(Lower(file.extension().string())) > 0;
}

// Builds the name byte by byte, turning a run of other bytes into one pending gap. For "01 - Élan
// Vital!.mp3" the stem gives "01", then "-lan", then "-vital": "01-lan-vital". The gap is written
// only when another letter or digit follows, so the final "!" leaves no hyphen, and a gap at the
// start is dropped.
std::string DeriveUserSongFolderName(std::string_view fileName) {
    // The stem only: whatever the name holds, no separator or dot survives.
    std::string_view stem = fileName;
    if (const auto slash = stem.find_last_of('/'); slash != std::string_view::npos) stem.remove_prefix(slash + 1);
    // A dot in first place does not start an extension here: ".ogg" keeps its text and gives "ogg"
    // rather than an empty stem.
    if (const auto dot = stem.find_last_of('.'); dot != std::string_view::npos && dot > 0) stem = stem.substr(0, dot);
    std::string name;
    bool gap = false;
    for (const char c : stem) {
        const auto u = static_cast<unsigned char>(c);
        // The bytes of a multi-byte UTF-8 character are all 0x80 or above, so this test makes them
        // part of a gap before isalnum could judge them by locale.
        if (u < 0x80 && std::isalnum(u)) {
            if (gap && !name.empty()) name += '-';
            gap = false;
            name += static_cast<char>(std::tolower(u));
            if (name.size() >= 48) break;
        } else {
            gap = true;
        }
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    return name.empty() ? "song" : name;
}

std::optional<UserSongSource> StatUserSong(const fs::path& audio) {
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file counts as that file. Folders,
    // devices and files that vanished since the listing give nullopt.
    if (::stat(audio.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    UserSongSource source;
    source.file = audio.filename().string();
    source.size = static_cast<std::uintmax_t>(info.st_size);
    source.modified = static_cast<std::int64_t>(info.st_mtime);
    return source;
}

// A missing marker gives nullopt silently; broken JSON, a missing key or a wrong type gives
// nullopt with a warning. Either way the planner treats the folder as belonging to no audio file.
// Only "refused" is optional.
std::optional<UserSongSource> ReadUserSongMarker(const fs::path& folder) {
    std::ifstream in(folder / UserSongMarkerName);
    if (!in) return std::nullopt;
    try {
        const auto json = nlohmann::json::parse(in);
        UserSongSource source;
        source.file = json.at("file").get<std::string>();
        source.size = json.at("size").get<std::uintmax_t>();
        source.modified = json.at("modified").get<std::int64_t>();
        source.refused = json.value("refused", std::string());
        return source;
    } catch (const std::exception& error) {
        Engine::Log::Warning("Ignoring ", (folder / UserSongMarkerName).string(), ": ", error.what());
        return std::nullopt;
    }
}

bool WriteUserSongMarker(const fs::path& folder, const UserSongSource& source) {
    nlohmann::json json = {{"file", source.file}, {"size", source.size}, {"modified", source.modified}};
    if (!source.refused.empty()) json["refused"] = source.refused;
    // The marker is written under a temporary name and then renamed over the old one, so a reader
    // finds the old marker or the complete new one, not half a file. The inner scope closes the
    // stream before the rename.
    const fs::path temporary = folder / (std::string(UserSongMarkerName) + ".tmp");
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << json.dump(1) << "\n";
        // This also catches a file that could not be opened, because the stream stays in its
        // failed state through the write.
        if (!out.flush()) return false;
    }
    std::error_code error;
    fs::rename(temporary, folder / UserSongMarkerName, error);
    return !error;
}

std::vector<UserSongPlan> PlanUserSongs(const fs::path& songsFolder) {
    std::vector<UserSongPlan> plans;
    std::error_code error;
    if (!fs::is_directory(songsFolder, error)) return plans;
    // Keyed by the audio file's name, not by the folder's. If two folders name the same file, the
    // one listed later replaces the other.
    std::map<std::string, std::pair<std::string, UserSongSource>> markers;  // file -> folder, marker
    std::set<std::string> taken;  // every name in the folder, so a derived name never clashes
    std::vector<fs::path> audio;
    for (const auto& item : fs::directory_iterator(songsFolder, error)) {
        const std::string name = item.path().filename().string();
        // Lower-cased because derived names are lower case: an existing "My-Song" then blocks
        // "my-song" as well, which matters on a file system that ignores case.
        taken.insert(Lower(name));
        std::error_code kind;
        if (item.is_directory(kind)) {
            if (auto marker = ReadUserSongMarker(item.path())) markers[marker->file] = {name, *marker};
        } else if (item.is_regular_file(kind) && IsUserAudioFile(item.path())) {
            audio.push_back(item.path());
        }
    }
    // Directory order is unspecified. Sorting first gives the same files the same numbered names
    // on each scan.
    std::sort(audio.begin(), audio.end());
    for (const auto& file : audio) {
        auto source = StatUserSong(file);
        if (!source) continue;
        UserSongPlan plan;
        plan.audio = file;
        plan.source = *source;
        if (const auto found = markers.find(source->file); found != markers.end()) {
            plan.folderName = found->second.first;
            // When size or time differs, the plan keeps the folder name but stays ToChart, so the
            // new chart replaces the old one. A matching marker without song.json also stays
            // ToChart.
            if (found->second.second.SameFile(*source)) {
                std::error_code exists;
                if (!found->second.second.refused.empty()) {
                    plan.state = UserSongPlan::State::Refused;
                    plan.source.refused = found->second.second.refused;
                } else if (fs::exists(songsFolder / plan.folderName / "song.json", exists)) {
                    plan.state = UserSongPlan::State::Charted;
                }
            }
        } else {
            const std::string base = DeriveUserSongFolderName(source->file);
            std::string name = base;
            // "My Song.mp3" and "My_Song.ogg" both derive "my-song". The first in order takes it;
            // the second finds it in taken and gets "my-song-2". Inserting the chosen name at once
            // keeps the plans of this call apart.
            for (int n = 2; taken.count(name); ++n) name = base + "-" + std::to_string(n);
            taken.insert(name);
            plan.folderName = name;
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

// Maps a stage's own fraction onto the whole run: decode covers 0 to 0.15, analyse 0.15 to 0.75,
// chart 0.75 to 1. So "progress analyse 0.5" gives 0.15 + 0.6 * 0.5 = 0.45. An unknown stage, a
// missing number or another kind of line gives nullopt.
std::optional<float> ParseChartProgress(std::string_view line) {
    constexpr std::string_view prefix = "progress ";
    if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
    line.remove_prefix(prefix.size());
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view stage = line.substr(0, space);
    float fraction = 0;
    try {
        std::size_t used = 0;
        fraction = std::stof(std::string(line.substr(space + 1)), &used);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Written as a negated comparison so that NaN, for which every comparison is false, becomes 0
    // along with negative numbers.
    if (!(fraction >= 0)) fraction = 0;
    fraction = std::min(fraction, 1.0f);
    // Decoding is quick, the analysis the longest part.
    if (stage == "decode") return 0.15f * fraction;
    if (stage == "analyse") return 0.15f + 0.6f * fraction;
    if (stage == "chart") return 0.75f + 0.25f * fraction;
    return std::nullopt;
}

// Blocks the calling thread until the child has ended, and calls onLine on that same thread. Both
// pipes are polled together: reading one to its end first could leave the child stuck on a full
// second pipe.
ChildRun RunChildProcess(const fs::path& program, const std::vector<std::string>& arguments,
                         const std::function<void(const std::string&)>& onLine, const std::atomic<bool>* stop) {
    ChildRun run;
    int out[2] = {-1, -1}, err[2] = {-1, -1};
    // Close-on-exec keeps the original pipe ends out of the child, which receives only the
    // duplicates made by adddup2 below; those do not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        run.startError = std::strerror(errno);
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) ::close(fd);
        return run;
    }
    std::vector<std::string> argv0 = {program.string()};
    argv0.insert(argv0.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of argv0, so argv0 must not change or go away before the spawn
    // call.
    for (auto& argument : argv0) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t child = 0;
    // posix_spawn returns the error number instead of setting errno, hence strerror(spawned)
    // below. It takes the path as given, without a PATH search.
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    // After the spawn the parent closes its own write ends. While it held them, read would not
    // report the end of the output and the loop below would not finish.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    if (spawned != 0) {
        run.startError = std::strerror(spawned);
        ::close(out[0]);
        ::close(err[0]);
        return run;
    }
    run.started = true;

    std::array<std::string, 2> pending;
    std::array<pollfd, 2> fds = {pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
    // Hands over complete lines and keeps the rest. If one read ends with "progress dec" and the
    // next brings "ode 0.5" with a newline, the line is delivered once, whole. Index 0 is stdout
    // and goes to onLine; index 1 is stderr, of which the last non-empty line is kept.
    const auto takeLines = [&](int which, bool flush) {
        std::string& buffer = pending[static_cast<std::size_t>(which)];
        std::size_t start = 0;
        for (std::size_t end; (end = buffer.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = buffer.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (which == 0) {
                if (onLine) onLine(line);
            } else if (!line.empty()) {
                run.lastErrorLine = line;
            }
        }
        buffer.erase(0, start);
        // At the end of a stream a last line may lack its newline. One is added here, and the
        // caller's second call then delivers the line.
        if (flush && !buffer.empty()) {
            buffer += '\n';
            return;
        }
    };
    bool killed = false;
    int open = 2;
    while (open > 0) {
        // The signal is sent once, and the loop goes on reading until both pipes close. The 100 ms
        // poll timeout lets a stop be noticed while the child prints nothing.
        if (stop && stop->load() && !killed) {
            ::kill(child, SIGTERM);
            killed = true;
        }
        const int ready = ::poll(fds.data(), fds.size(), 100);
        if (ready < 0 && errno != EINTR) break;
        for (int which = 0; which < 2; ++which) {
            auto& fd = fds[static_cast<std::size_t>(which)];
            // A hang-up is read too: output may still wait in the pipe, and only a read of 0 bytes
            // marks its end.
            if (fd.fd < 0 || !(fd.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char chunk[4096];
            const ssize_t got = ::read(fd.fd, chunk, sizeof chunk);
            if (got > 0) {
                pending[static_cast<std::size_t>(which)].append(chunk, static_cast<std::size_t>(got));
                takeLines(which, false);
            } else if (got == 0 || errno != EINTR) {
                takeLines(which, true);
                takeLines(which, false);
                ::close(fd.fd);
                // poll ignores negative descriptors, so -1 takes the finished stream out of the
                // loop and out of the closing pass after it.
                fd.fd = -1;
                --open;
            }
        }
    }
    for (auto& fd : fds)
        if (fd.fd >= 0) ::close(fd.fd);
    int status = 0;
    // Collects the child so that no zombie process remains; a wait interrupted by a signal is
    // repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// With audio /m/a.mp3, the line "kinetra-chart: /m/a.mp3: no beat found: code 3" loses its prefix,
// then everything from the next ": ", and becomes "No beat found." The prefix must go first, or
// the cut would fall right after the tool's name. A line without the prefix is used from its
// start.
std::string ChartRefusalMessage(const std::string& errorLine, const fs::path& audio) {
    const std::string prefix = "kinetra-chart: " + audio.string() + ": ";
    std::string message = errorLine.rfind(prefix, 0) == 0 ? errorLine.substr(prefix.size()) : errorLine;
    // The reason comes first; what follows a colon is the decoder's detail (with paths), for the log.
    if (const auto detail = message.find(": "); detail != std::string::npos) message.resize(detail);
    if (message.empty()) return "This file could not be charted.";
    message[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(message[0])));
    if (message.back() != '.') message += '.';
    return message;
}

UserSongLibrary::UserSongLibrary(Engine::World& world, fs::path songsFolder, fs::path chartTool)
    : world_(world), songsFolder_(std::move(songsFolder)), chartTool_(std::move(chartTool)) {
    current = this;
    std::error_code error;
    fs::create_directories(songsFolder_, error);
    Rescan();
}

UserSongLibrary::~UserSongLibrary() {
    // The order matters: updates already posted are switched off first, then the worker is stopped
    // and joined, so the members it uses outlive it.
    alive_->store(false);
    {
        // stop_ is atomic, but setting it under the mutex keeps it from falling between the
        // worker's check and its sleep, where the wake-up would be lost and join would hang.
        std::lock_guard lock(mutex_);
        stop_.store(true);
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    // Left alone when a library created later has already taken the place.
    if (current == this) current = nullptr;
}

bool UserSongLibrary::Busy() const {
    return std::any_of(entries_.begin(), entries_.end(), [](const UserSongEntry& entry) {
        return entry.state == UserSongEntry::State::Waiting || entry.state == UserSongEntry::State::Charting;
    });
}

// Builds a new list in plan order, carrying over entries that are in hand or already loaded, so
// that a scan neither queues a file twice nor reloads a finished song. Files without a plan drop
// out of the list.
void UserSongLibrary::Rescan() {
    std::vector<UserSongEntry> entries;
    std::vector<UserSongPlan> jobs;
    for (auto& plan : PlanUserSongs(songsFolder_)) {
        const auto known = std::find_if(entries_.begin(), entries_.end(), [&](const UserSongEntry& entry) { return entry.fileName == plan.source.file; });
        const bool inHand = known != entries_.end() && (known->state == UserSongEntry::State::Waiting || known->state == UserSongEntry::State::Charting);
        // Queued or being charted: the worker reports on it.
        if (inHand) {
            entries.push_back(*known);
            continue;
        }
        UserSongEntry entry;
        entry.fileName = plan.source.file;
        entry.folderName = plan.folderName;
        if (plan.state == UserSongPlan::State::Charted) {
            if (known != entries_.end() && known->state == UserSongEntry::State::Ready && known->folderName == plan.folderName) {
                entries.push_back(*known);
                continue;
            }
            try {
                entry.song = SongData::LoadPack(songsFolder_ / plan.folderName);
                entry.state = UserSongEntry::State::Ready;
            } catch (const std::exception& failure) {
                Engine::Log::Error("Your song ", plan.source.file, ": ", failure.what());
                entry.state = UserSongEntry::State::Refused;
                entry.message = "Its chart could not be read.";
            }
        } else if (plan.state == UserSongPlan::State::Refused) {
            entry.state = UserSongEntry::State::Refused;
            entry.message = plan.source.refused;
        } else {
            // The entry keeps its default state, Waiting, until the worker posts something for its
            // folder.
            jobs.push_back(plan);
        }
        entries.push_back(std::move(entry));
    }
    entries_ = std::move(entries);
    ++version_;
    if (jobs.empty()) return;
    Engine::Log::Info("Charting ", jobs.size(), " of your songs in ", songsFolder_.string());
    {
        std::lock_guard lock(mutex_);
        for (auto& job : jobs) queue_.push_back(std::move(job));
    }
    wake_.notify_one();
    // The worker starts with the first job and then stays until destruction. The jobs are already
    // queued, so a new thread finds them without needing the notification.
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

UserSongLibrary* UserSongLibrary::Current() { return current; }

fs::path UserSongLibrary::DefaultChartTool() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // The bare name serves as a fallback when the link cannot be read.
    return error ? fs::path("kinetra-chart") : executable.parent_path() / "kinetra-chart";
}

const UserSongEntry* UserSongLibrary::Find(std::string_view folderName) const {
    for (const auto& entry : entries_)
        if (entry.folderName == folderName) return &entry;
    return nullptr;
}

// Changes entries in place, so pointers from Find stay valid. An update for a folder no longer in
// the list changes no entry. On Ready the pack is loaded here, on the main thread.
void UserSongLibrary::Apply(const std::string& folderName, UserSongEntry::State state, float progress, std::string message) {
    for (auto& entry : entries_) {
        if (entry.folderName != folderName) continue;
        entry.state = state;
        entry.progress = progress;
        entry.message = std::move(message);
        if (state == UserSongEntry::State::Ready) {
            try {
                entry.song = SongData::LoadPack(songsFolder_ / folderName);
            } catch (const std::exception& failure) {
                Engine::Log::Error("Your song ", entry.fileName, ": ", failure.what());
                entry.state = UserSongEntry::State::Refused;
                entry.message = "Its chart could not be read.";
            }
        }
    }
    ++version_;
}

void UserSongLibrary::Work() {
    for (;;) {
        UserSongPlan job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_.load() || !queue_.empty(); });
            // A stop drops the jobs still queued. They left no marker, so the next start plans
            // them again.
            if (stop_.load()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // Deleted while it waited: nothing to chart, and its entry left the list with it.
        std::error_code error;
        if (!fs::exists(job.audio, error)) continue;
        Chart(job);
    }
}

void UserSongLibrary::Chart(const UserSongPlan& job) {
    const auto post = [this](const std::string& folder, UserSongEntry::State state, float progress, std::string message) {
        // The update runs later and may outlive the library. It owns a share of the flag, not of
        // the library, and must check it before touching this.
        world_.Post([this, alive = alive_, folder, state, progress, message = std::move(message)]() mutable {
            if (alive->load()) Apply(folder, state, progress, std::move(message));
        });
    };
    post(job.folderName, UserSongEntry::State::Charting, 0, "");
    // The tool wants an empty folder: chart beside it, then swap it in whole.
    const fs::path target = songsFolder_ / job.folderName;
    // The leading dot cannot occur in a derived name, so the working folder does not collide with
    // a song's. A leftover from an interrupted run is removed first.
    const fs::path partial = songsFolder_ / ("." + job.folderName + ".charting");
    std::error_code error;
    fs::remove_all(partial, error);
    // Starting at -1 lets a first fraction of 0 through. After 0.30, a step to 0.305 is held back
    // and 0.32 is posted.
    float last = -1;
    const ChildRun run = RunChildProcess(
        chartTool_, {"auto", job.audio.string(), "--out", partial.string(), "--progress-lines"},
        [&](const std::string& line) {
            const auto fraction = ParseChartProgress(line);
            // Only visible steps reach the main thread.
            if (fraction && *fraction - last >= 0.01f) {
                last = *fraction;
                post(job.folderName, UserSongEntry::State::Charting, *fraction, "");
            }
        },
        &stop_);
    // No marker is written for a stopped run, since the child's exit says nothing about the file.
    if (stop_.load()) {
        fs::remove_all(partial, error);
        return;
    }
    // Holds the size and time from the scan, not from now. If the file changed during charting,
    // the next scan sees a mismatch and charts it again.
    UserSongSource source = job.source;
    std::string message;
    if (!run.started) {
        message = "The chart tool could not start (" + run.startError + ").";
        Engine::Log::Error("Your song ", job.source.file, ": ", chartTool_.string(), ": ", run.startError);
    } else if (run.exitCode != 0) {
        message = ChartRefusalMessage(run.lastErrorLine, job.audio);
        Engine::Log::Warning("Your song ", job.source.file, " was not charted: ", run.lastErrorLine);
    }
    if (run.started) {
        // The old chart goes whether the new run succeeded or was refused, as rename cannot
        // replace a folder that has content. If the tool did not start, the old folder and marker
        // stay.
        fs::remove_all(target, error);
        if (message.empty()) {
            fs::rename(partial, target, error);
            if (error) message = "Its chart could not be stored (" + error.message() + ").";
        }
        // A refusal is kept (the file is not tried again until it changes); a tool that could not
        // start is tried again next time.
        if (!message.empty()) {
            fs::create_directories(target, error);
            source.refused = message;
        }
        // Written last, once the chart is in place, because the marker is what makes a later scan
        // accept the folder.
        if (!WriteUserSongMarker(target, source))
            Engine::Log::Error("Your song ", job.source.file, ": could not write ", (target / UserSongMarkerName).string());
    }
    fs::remove_all(partial, error);
    post(job.folderName, message.empty() ? UserSongEntry::State::Ready : UserSongEntry::State::Refused, 1, message);
}

}  // namespace Kinetra::Gameplay
