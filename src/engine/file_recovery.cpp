/*
 * Renames unreadable files to a free name and deletes temporaries whose writing process is gone.
 * The names carry the whole state: KeepAside numbers its targets by what is already in the folder,
 * and the cleanup reads the writer's pid out of each file name before asking the system about that
 * process. Failures are reported through error codes, not exceptions from the file system calls.
 */
#include "engine/file_recovery.h"

#include <cerrno>
#include <string>
#include <system_error>

#include <signal.h>
#include <unistd.h>

#include "engine/log.h"

namespace Engine {

std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& file) {
    std::error_code code;
    std::filesystem::path target = file.string() + ".corrupt";
    // symlink_status does not follow links, so a dangling link also counts as a taken name and is
    // not overwritten by the rename. With ".corrupt" and ".corrupt.2" present, the loop stops at
    // ".corrupt.3".
    for (int number = 2; std::filesystem::symlink_status(target, code).type() != std::filesystem::file_type::not_found;
         ++number) {
        target = file.string() + ".corrupt." + std::to_string(number);
    }
    std::filesystem::rename(file, target, code);
    if (code) {
        Log::Error("Cannot set ", file.string(), " aside: ", code.message());
        return std::nullopt;
    }
    Log::Warning("Kept ", file.string(), " aside as ", target.filename().string());
    return target;
}

bool IsKeptAsideName(std::string_view fileName) {
    const auto marker = fileName.rfind(".corrupt");
    if (marker == std::string_view::npos) return false;
    // 8 is the length of ".corrupt". "Menu.json.corrupt.2" leaves ".2", which passes; a bare
    // trailing dot is refused.
    const auto rest = fileName.substr(marker + 8);
    if (rest.empty()) return true;
    if (rest[0] != '.' || rest.size() < 2) return false;
    for (char c : rest.substr(1))
        if (c < '0' || c > '9') return false;
    return true;
}

namespace {

// The pid in "<name>.tmp-<pid>-<n>", or 0 when the name is not a writer temporary.
long TemporaryWriterPid(std::string_view fileName) {
    const auto marker = fileName.rfind(".tmp-");
    if (marker == std::string_view::npos || marker == 0) return 0;
    const auto rest = fileName.substr(marker + 5);
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == rest.size()) return 0;
    long pid = 0;
    for (char c : rest.substr(0, dash)) {
        // Checking before the multiplication keeps pid at or below 1,000,000,009, so neither the
        // long nor a 32-bit pid_t overflows.
        if (c < '0' || c > '9' || pid > 100'000'000) return 0;
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(dash + 1))
        if (c < '0' || c > '9') return 0;
    return pid;
}

}  // namespace

bool IsWriterTemporaryName(std::string_view fileName) { return TemporaryWriterPid(fileName) > 0; }

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
    std::error_code code;
    int removed = 0;
    for (std::filesystem::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
        const std::string name = entry->path().filename().string();
        const long pid = TemporaryWriterPid(name);
        // Must come before kill, which takes 0 as the caller's own process group.
        if (pid <= 0) continue;
        // Our own store writes on this thread and never leaves one open between calls; another live
        // process may be writing it right now.
        const bool writerAlive = pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        // EPERM means the process exists under another user. A pid since reused by another program
        // also keeps the file.
        if (writerAlive) continue;
        // A separate code, because an error in the loop's own one would end the walk.
        std::error_code removeError;
        if (std::filesystem::remove(entry->path(), removeError)) {
            ++removed;
            Log::Info("Removed a temporary left by an interrupted save: ", entry->path().string());
        }
    }
    return removed;
}

}  // namespace Engine
