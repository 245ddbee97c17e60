/*
 * Finds the user's videos folder and places a copy of a clip in an album there. VideosDirectory
 * asks a child process through AskUserDir and lets FromUserDirAnswer judge the reply; Copy takes
 * the folder as an argument, so the two steps can run on different threads. Copy clears leftovers,
 * streams the clip into a hidden file named after the process id, and claims a visible name only
 * once the data is synced. Its failures come back as text in GalleryCopy.
 */
#include "media/recording/video_gallery.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace Kinetra::VideoRecording {

namespace {

std::string Cause(int code) { return std::strerror(code); }

std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path("/");
}

// Runs xdg-user-dir VIDEOS (found through PATH, no shell) and returns what it printed.
std::optional<std::string> AskUserDir() {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The pipe ends are close-on-exec, but the descriptor that dup2 makes is not, so the child
    // keeps only its standard output.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char program[] = "xdg-user-dir";
    char argument[] = "VIDEOS";
    char* argv[] = {program, argument, nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    std::string output;
    char buffer[512];
    // Reads until the child's end closes. This works because the parent has closed its own write
    // end, which would otherwise hold off the end of file for good.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Past about 4 KiB the output is still read but thrown away, so a talkative child can't
        // block on a full pipe.
        if (output.size() < 4096) output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Reaps the child so that it doesn't stay a zombie; a signal only restarts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

// write may take fewer bytes than asked, so the loop moves on by what was taken. Zero bytes set
// errno to ENOSPC, because Copy builds its message from errno.
bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string NameFor(int index) {
    if (index == 1) return VideoGallery::FileName;
    const std::string stem = std::filesystem::path(VideoGallery::FileName).stem().string();
    return stem + " (" + std::to_string(index) + ").mp4";
}

// ".MyKinetraFluxRecording.mp4.part-<pid>": the hidden file a copy writes before it takes its name.
std::string HiddenPrefix() { return "." + std::string(VideoGallery::FileName) + ".part-"; }

}  // namespace

// Signal 0 sends nothing and only tests whether the process exists: ESRCH means it is gone, while
// EPERM means it runs under another user, so its file stays. An album that can't be opened gives
// an empty loop and 0.
int VideoGallery::RemoveLeftoverCopies(const std::filesystem::path& album) {
    int removed = 0;
    std::error_code code;
    const std::string prefix = HiddenPrefix();
    for (const auto& entry : std::filesystem::directory_iterator(album, code)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        // Only a copy whose process is gone: another game may be copying right now.
        if (pid <= 0 || pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;
        if (std::filesystem::remove(entry.path(), ignored)) ++removed;
    }
    return removed;
}

std::optional<std::filesystem::path> VideoGallery::FromUserDirAnswer(const std::string& answer,
                                                                     const std::filesystem::path& home) {
    std::string text = answer;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (text.empty() || text.front() != '/') return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(text).lexically_normal();
    // A path ending in a slash keeps it when normalised, so "/home/u/" and "/home/u" differ and
    // home is compared in both forms.
    if (folder == home.lexically_normal() || folder == (home / "").lexically_normal()) return std::nullopt;
    return folder;
}

std::filesystem::path VideoGallery::VideosDirectory() {
    if (videosDirectoryOverride) return *videosDirectoryOverride;
    const std::filesystem::path home = Home();
    if (auto answer = AskUserDir())
        if (auto folder = FromUserDirAnswer(*answer, home)) return *folder;
    return home / "Videos";
}

GalleryCopy VideoGallery::Copy(const std::filesystem::path& clip, const std::filesystem::path& videosDirectory,
                               const std::atomic<bool>* stopBeforeRename) {
    GalleryCopy result;
    const std::filesystem::path album = videosDirectory / AlbumName;
    std::error_code code;
    std::filesystem::create_directories(album, code);
    if (code) {
        result.error = album.string() + ": " + code.message();
        return result;
    }
    // Opened before the hidden file is created, so a missing clip leaves no partial copy behind.
    const int source = ::open(clip.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) {
        result.error = clip.string() + ": " + Cause(errno);
        return result;
    }
    // A copy cut short by a quit or a crash left its hidden file; nothing else ever removes it.
    RemoveLeftoverCopies(album);
    const std::filesystem::path hidden = album / (HiddenPrefix() + std::to_string(::getpid()));
    const int target = ::open(hidden.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (target < 0) {
        result.error = hidden.string() + ": " + Cause(errno);
        ::close(source);
        return result;
    }
    std::vector<char> buffer(1 << 20);
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(source, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.error = clip.string() + ": " + Cause(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!WriteAll(target, buffer.data(), static_cast<std::size_t>(n))) {
            result.error = hidden.string() + ": " + Cause(errno);
            ok = false;
            break;
        }
    }
    ::close(source);
    // Synced before the rename, so that a power cut can't leave the final name on data that never
    // reached the disk.
    if (ok && ::fsync(target) != 0) {
        result.error = hidden.string() + ": " + Cause(errno);
        ok = false;
    }
    // close can report a late write error too; an earlier error is kept, since it came first.
    if (::close(target) != 0 && ok) {
        result.error = hidden.string() + ": " + Cause(errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(hidden.c_str());
        return result;
    }
    // Returns with ok false, no error text and the hidden file still in place.
    if (stopBeforeRename && stopBeforeRename->load()) return result;
    // Tries each name instead of checking first, so another process can't take it in between. With
    // the plain name and (2) taken, the third try gives (3); EEXIST moves on, another error ends
    // the loop.
    for (int index = 1; index < 10000; ++index) {
        const std::filesystem::path name = album / NameFor(index);
        int renamed = ::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EINVAL) {
            // The filesystem has no exclusive rename: a hard link never replaces either.
            renamed = ::link(hidden.c_str(), name.c_str());
            if (renamed == 0) ::unlink(hidden.c_str());
        }
        if (renamed == 0) {
            // Syncing the folder makes the new name itself durable; a failure here is ignored, as
            // the copy is already complete.
            const int folder = ::open(album.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (folder >= 0) {
                ::fsync(folder);
                ::close(folder);
            }
            result.ok = true;
            result.path = name;
            return result;
        }
        if (errno != EEXIST) {
            result.error = name.string() + ": " + Cause(errno);
            break;
        }
    }
    // Still empty only when all 9999 names were taken.
    if (result.error.empty()) result.error = album.string() + ": no free name";
    ::unlink(hidden.c_str());
    return result;
}

}  // namespace Kinetra::VideoRecording
