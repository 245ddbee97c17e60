/*
 * Guards the stores' file access: bounded reads, a single question for whether files may change,
 * and the step from an id to a path. ReadSmallFile and ChildOf report failure through an empty
 * result instead of throwing on file system errors. MayChangeFiles keeps the only state here, the
 * set of names already warned about.
 */
#include "storage/store_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include "engine/data_folder.h"
#include "engine/log.h"

namespace Kinetra::Storage {

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path, std::size_t maximumBytes, std::string& error) {
    std::error_code code;
    if (!std::filesystem::is_regular_file(path, code)) {
        error = "cannot read " + path.string() + ": " + (code ? code.message() : std::string("not a file"));
        // With no error code the path is either absent or something other than a regular file;
        // this second test picks the message.
        if (!code && !std::filesystem::exists(path, code)) error = "cannot read " + path.string() + ": No such file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, code);
    if (code) {
        error = "cannot read " + path.string() + ": " + code.message();
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size > maximumBytes) {
        error = path.string() + " is " + std::to_string(size) + " bytes, more than the " + std::to_string(maximumBytes) +
                " allowed";
        return std::nullopt;
    }
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Catches a file that shrank after its size was taken, instead of returning text padded with
    // NULs.
    if (stream.gcount() != static_cast<std::streamsize>(text.size())) {
        error = "cannot read " + path.string() + ": the file ended early";
        return std::nullopt;
    }
    return text;
}

bool MayChangeFiles(std::string_view what) {
    if (Engine::DataFolder::SavingEnabled()) return true;
    static std::mutex mutex;
    static std::set<std::string, std::less<>> told;
    const std::lock_guard lock(mutex);
    // insert reports true only for a name not seen before, which limits the warning to one for
    // each name.
    if (told.insert(std::string(what)).second)
        Engine::Log::Warning(std::string(what), " not saved: ", Engine::DataFolder::Notice());
    return false;
}

bool IsSafeChildName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::optional<std::filesystem::path> ChildOf(const std::filesystem::path& root, std::string_view name) {
    if (!IsSafeChildName(name)) return std::nullopt;
    std::error_code code;
    const auto resolvedRoot = std::filesystem::weakly_canonical(root, code);
    if (code) return std::nullopt;
    const auto child = resolvedRoot / std::string(name);
    // Catches names that pass the character check but change the path when joined, such as "D:x"
    // on Windows with a root on another drive.
    if (child.parent_path() != resolvedRoot) return std::nullopt;
    return child;
}

}  // namespace Kinetra::Storage
