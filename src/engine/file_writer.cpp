#include "engine/file_writer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {
namespace {

int OpenFile(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

FileWriterCalls SystemCalls() { return {&OpenFile, &::write, &::fsync, &::close, &::rename}; }

FileWriterCalls calls = SystemCalls();

std::string Failure(const std::filesystem::path& path, std::string_view what, int number) {
    return path.string() + ": " + std::string(what) + ": " + std::strerror(number);
}

// The pid, a process-wide counter and the clock make the name unique among the threads and processes
// sharing a folder; O_EXCL catches anything they miss.
std::filesystem::path TemporaryBeside(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return path.parent_path() / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + "-" + std::to_string(ticks % 1000000007));
}

bool WriteAll(int descriptor, std::string_view bytes, int& number) {
    while (!bytes.empty()) {
        const ssize_t written = calls.write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            number = errno;
            return false;
        }
        if (written == 0) {
            number = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A rename is only durable once the folder's entry is on disk. Some file systems cannot sync a
// folder (EINVAL); the file itself is synced, so that is not a failure.
int SyncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    int number = 0;
    if (calls.fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) number = errno;
    ::close(descriptor);
    return number;
}

}  // namespace

FileWriterCalls& FileWriterCallsForTesting() { return calls; }
void RestoreFileWriterCalls() { calls = SystemCalls(); }

FileWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    FileWriteResult result;
    if (path.empty() || !path.has_filename()) {
        result.error = path.string() + ": not a file name";
        return result;
    }
    const std::filesystem::path folder = path.parent_path();
    std::error_code error;
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) {
            result.error = path.string() + ": cannot create the folder: " + error.message();
            return result;
        }
    }
    mode_t mode = 0666;  // less the umask, for a new file
    bool keepMode = false;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (!S_ISREG(existing.st_mode)) {
            result.error = path.string() + ": not a regular file; not replaced";
            return result;
        }
        mode = existing.st_mode & 07777;
        keepMode = true;
    }

    std::filesystem::path temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 8 && descriptor < 0; ++attempt) {
        temporary = TemporaryBeside(path);
        descriptor = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) break;
    }
    if (descriptor < 0) {
        result.error = Failure(path, "cannot create a temporary file", errno);
        return result;
    }
    const auto abandon = [&](std::string reason) {
        if (descriptor >= 0) ::close(descriptor);
        ::unlink(temporary.c_str());
        result.error = std::move(reason);
        return result;
    };

    int number = 0;
    if (!WriteAll(descriptor, bytes, number)) return abandon(Failure(path, "write failed", number));
    if (keepMode && ::fchmod(descriptor, mode) != 0) return abandon(Failure(path, "cannot set the mode", errno));
    if (calls.fsync(descriptor) != 0) return abandon(Failure(path, "sync failed", errno));
    // Some file systems only report a failed write-back at close (the flush).
    const int closed = calls.close(descriptor);
    descriptor = -1;
    if (closed != 0) return abandon(Failure(path, "flush failed", errno));
    if (calls.rename(temporary.c_str(), path.c_str()) != 0) return abandon(Failure(path, "cannot replace the file", errno));
    if (const int folderError = SyncFolder(folder); folderError != 0) {
        // The new contents are in place; only their durability across a power cut is in doubt.
        result.ok = true;
        result.error = Failure(path, "written, but the folder could not be synced", folderError);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace Engine
