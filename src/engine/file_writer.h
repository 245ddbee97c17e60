// Writing small files so that a failure never costs the old contents: the bytes go to a unique
// temporary beside the target, every write, the sync and the close are checked, the temporary is
// renamed over the target and the folder is synced. On any failure the target is untouched, the
// temporary removed and the reason returned. Safe to call from any thread; two processes writing
// the same target each leave a whole file (the last rename wins), never a torn one.
//
// Not for large or streamed output; the whole file is in memory.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace Engine {

struct FileWriteResult {
    bool ok = false;
    // "<path>: <what failed>: <reason>" when not ok; a warning when ok but the folder could not be
    // synced (the new contents are in place, their survival of a power cut is not certain).
    std::string error;
    explicit operator bool() const { return ok; }
};

// Creates missing parent folders. Refuses a target that exists and is not a regular file (a device,
// a folder), so "/dev/full" or a folder is never replaced.
FileWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// The system calls the writer makes, replaceable by tests to inject failures (each sets errno and
// returns -1 to fail). Replacing them is not thread-safe; tests do it before writing.
struct FileWriterCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int descriptor, const void* bytes, size_t count);
    int (*fsync)(int descriptor);
    int (*close)(int descriptor);
    int (*rename)(const char* from, const char* to);
};
FileWriterCalls& FileWriterCallsForTesting();
void RestoreFileWriterCalls();

}  // namespace Engine
